// The host's stand-in for the platform's DDE management library, client side:
// instances, string handles, conversations, synchronous request and execute
// transactions, data handles. The peer on the other end is the desktop's shell.
#ifndef W32_DDEML_H
#define W32_DDEML_H

#include "w32/types.h"

#ifndef CF_TEXT
#define CF_TEXT 1
#endif

// Code pages of string handles.
#define CP_WINANSI 1004
#define CP_WINUNICODE 1200

// Transaction classes, flags and types.
#define XCLASS_BOOL 0x1000
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XCLASS_NOTIFICATION 0x8000
#define XTYPF_NOBLOCK 0x0002
#define XTYPF_NODATA 0x0004
#define XTYPF_ACKREQ 0x0008

// A transaction type packs three fields: its number in bits 4 to 7, one class bit in the top
// nibble and optional flags in the low nibble. XTYP_REQUEST is 0x00B0 | 0x2000 = 0x20B0, and
// XTYP_EXECUTE is 0x4050.
#define XTYP_ERROR (0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_ADVDATA (0x0010 | XCLASS_FLAGS)
#define XTYP_ADVREQ (0x0020 | XCLASS_DATA | XTYPF_NOBLOCK)
#define XTYP_ADVSTART (0x0030 | XCLASS_BOOL)
#define XTYP_ADVSTOP (0x0040 | XCLASS_NOTIFICATION)
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)
#define XTYP_CONNECT (0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK)
#define XTYP_CONNECT_CONFIRM (0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_XACT_COMPLETE (0x0080 | XCLASS_NOTIFICATION)
#define XTYP_POKE (0x0090 | XCLASS_FLAGS)
#define XTYP_REGISTER (0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_DISCONNECT (0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_UNREGISTER (0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_WILDCONNECT (0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK)
// Masking and then shifting leaves the bare number, small enough to index a table: (0x20B0 &
// 0x00F0) >> 4 is 11.
#define XTYP_MASK 0x00F0
#define XTYP_SHIFT 4

// This takes the place of a millisecond count in dwTimeout of DdeClientTransaction, so the
// all-ones value can't also mean a very long wait.
#define TIMEOUT_ASYNC 0xFFFFFFFF

// Status flags of a transaction's answer.
#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000
// Zero has no bit to test. Compare the whole status with it, since masking with it gives 0 for any
// answer.
#define DDE_FNOTPROCESSED 0x0000

// The cast through LONG_PTR widens -1 to pointer size first, so all bits of the handle are set on
// a 64-bit host too. It is a marker, not a data handle to access or free.
#define CBR_BLOCK ((HDDEDATA)(LONG_PTR)-1)

// DdeInitializeA's command and filter flags.
#define APPCLASS_STANDARD 0x00000000
#define APPCLASS_MONITOR 0x00000001
#define APPCMD_CLIENTONLY 0x00000010
#define APPCMD_FILTERINITS 0x00000020
#define CBF_FAIL_SELFCONNECTIONS 0x00001000
#define CBF_FAIL_CONNECTIONS 0x00002000
#define CBF_FAIL_ADVISES 0x00004000
#define CBF_FAIL_EXECUTES 0x00008000
#define CBF_FAIL_POKES 0x00010000
#define CBF_FAIL_REQUESTS 0x00020000
// The union of the six CBF_FAIL_ flags above: 0x1000 through 0x8000 give 0xF000, and 0x10000 and
// 0x20000 bring it to 0x3F000.
#define CBF_FAIL_ALLSVRXACTIONS 0x0003f000
#define CBF_SKIP_CONNECT_CONFIRMS 0x00040000
#define CBF_SKIP_REGISTRATIONS 0x00080000
#define CBF_SKIP_UNREGISTRATIONS 0x00100000
#define CBF_SKIP_DISCONNECTS 0x00200000
// The union of the four CBF_SKIP_ flags above, bits 18 to 21.
#define CBF_SKIP_ALLNOTIFICATIONS 0x003c0000

// Error codes (DdeInitializeA's result, DdeGetLastError).
#define DMLERR_NO_ERROR 0
// DMLERR_FIRST and DMLERR_LAST repeat the codes at both ends, so a range check must include both
// bounds. DMLERR_NO_ERROR lies outside the range.
#define DMLERR_FIRST 0x4000
#define DMLERR_ADVACKTIMEOUT 0x4000
#define DMLERR_BUSY 0x4001
#define DMLERR_DATAACKTIMEOUT 0x4002
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_EXECACKTIMEOUT 0x4005
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_LOW_MEMORY 0x4007
#define DMLERR_MEMORY_ERROR 0x4008
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400a
#define DMLERR_POKEACKTIMEOUT 0x400b
#define DMLERR_POSTMSG_FAILED 0x400c
#define DMLERR_REENTRANCY 0x400d
#define DMLERR_SERVER_DIED 0x400e
#define DMLERR_SYS_ERROR 0x400f
#define DMLERR_UNADVACKTIMEOUT 0x4010
#define DMLERR_UNFOUND_QUEUE_ID 0x4011
#define DMLERR_LAST 0x4011

typedef struct tagCONVCONTEXT {
    UINT cb;
    UINT wFlags;
    UINT wCountryID;
    int iCodePage;
    DWORD dwLangID;
    DWORD dwSecurity;
} CONVCONTEXT, *PCONVCONTEXT;

// One result type serves all classes, so the class bit of wType decides how the returned value is
// read: as a BOOL, as DDE_ status flags or as a data handle.
typedef HDDEDATA(CALLBACK *PFNCALLBACK)(UINT wType, UINT wFmt, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData,
                                        ULONG_PTR dwData1, ULONG_PTR dwData2);

// The result is an error code and not a BOOL: 0 means success. The instance id comes back through
// pidInst and is what the later calls take as idInst.
UINT WINAPI DdeInitializeA(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes);
BOOL WINAPI DdeUninitialize(DWORD idInst);
UINT WINAPI DdeGetLastError(DWORD idInst);

HSZ WINAPI DdeCreateStringHandleA(DWORD idInst, LPCSTR psz, int iCodePage);
BOOL WINAPI DdeFreeStringHandle(DWORD idInst, HSZ hsz);
DWORD WINAPI DdeQueryStringA(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int iCodePage);

HCONV WINAPI DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC);
BOOL WINAPI DdeDisconnect(HCONV hConv);

// An execute carries its command in pData, while a request names what it wants by hszItem and
// wFmt. A request's result is a data handle that the caller releases with DdeFreeDataHandle.
HDDEDATA WINAPI DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType,
                                     DWORD dwTimeout, LPDWORD pdwResult);

// The pointer is valid only until DdeUnaccessData or DdeFreeDataHandle, so copy out what must
// outlive the handle.
LPBYTE WINAPI DdeAccessData(HDDEDATA hData, LPDWORD pcbDataSize);
BOOL WINAPI DdeUnaccessData(HDDEDATA hData);
BOOL WINAPI DdeFreeDataHandle(HDDEDATA hData);

// The server side, as the desktop's own DDE peers use it.
#define DNS_REGISTER 0x0001
#define DNS_UNREGISTER 0x0002
#define HDATA_APPOWNED 0x0001

HDDEDATA WINAPI DdeNameService(DWORD idInst, HSZ hsz1, HSZ hsz2, UINT afCmd);
HDDEDATA WINAPI DdeCreateDataHandle(DWORD idInst, LPBYTE pSrc, DWORD cb, DWORD cbOff, HSZ hszItem, UINT wFmt,
                                    UINT afCmd);
DWORD WINAPI DdeGetData(HDDEDATA hData, LPBYTE pDst, DWORD cbMax, DWORD cbOff);
int WINAPI DdeCmpStringHandles(HSZ hsz1, HSZ hsz2);

#define DdeInitialize DdeInitializeA
#define DdeCreateStringHandle DdeCreateStringHandleA
#define DdeQueryString DdeQueryStringA

#endif
