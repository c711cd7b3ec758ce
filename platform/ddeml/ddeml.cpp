// The DDE management library: instances with their callbacks, string handles,
// conversations between a client and a server of the desktop, synchronous request
// and execute transactions with their timeouts, and data handles. Every call the
// program makes is recorded as {"ev":"dde",...}; the desktop's own peers are not.
#include "desktop/desktop.h"
#include "desktop/text.h"
#include "ddeml/peer.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace w32 {
namespace {

// Routes calls between instances in one process: a client's connect, request or execute runs
// straight into the server's callback, through Call, before the client's function returns. One
// DdeState holds the instances, strings, conversations and data objects, and handles are plain
// numbers looked up there. An instance must be initialised first, strings and conversations are
// made with its id, and transactions then go through DdeClientTransaction to Transact. Callbacks
// may re-enter these functions, so instances are looked up again by id after a callback. Instances
// marked as peers take the same paths but leave no records of their own.
const uintptr_t kFirstString = 0xC000;
const uintptr_t kFirstConversation = 0x2000;
const uintptr_t kFirstData = 0x3000;

// Instances live in a std::map, so a pointer to one survives the arrival of others but not its own
// DdeUninitialize.
struct Instance {
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
    UINT lastError = DMLERR_NO_ERROR;
    // Set for the desktop's own applications, and read before recording to keep their calls and
    // callbacks out of the transcript.
    bool peer = false;
    // Transact compares this with the client's timeout: a larger delay makes the transaction late.
    uint64_t answerDelay = 0;
    // Counts this instance's uses of a string handle. The entry goes at zero, while the text stays
    // in the shared table.
    std::map<uintptr_t, int> stringUses;
    // Names in order of registration; a name registered twice is held twice.
    std::vector<uintptr_t> services;
};

// The two sides hold different handles for the same conversation, so the handle passed in tells
// which side is calling. A record stays in the list after the conversation ends, with connected
// cleared.
struct Conversation {
    uintptr_t clientHandle = 0;
    uintptr_t serverHandle = 0;
    DWORD client = 0;
    DWORD server = 0;
    uintptr_t service = 0;
    uintptr_t topic = 0;
    bool connected = false;
};

// The owner decides when leftover data goes: DdeUninitialize erases the objects that the closing
// instance still owns.
struct DataObject {
    std::vector<BYTE> bytes;
    DWORD owner = 0;
    bool accessed = false;
};

// The whole library's state sits in one object, so that assigning a fresh one resets handles,
// counters and queued work together.
struct DdeState {
    std::map<DWORD, Instance> instances;
    // Ids start at 1 because a zero id passed to Initialize asks for a new instance.
    DWORD nextInstance = 1;
    std::vector<std::string> strings;  // handle kFirstString + i names strings[i]
    std::vector<Conversation> conversations;
    uintptr_t nextConversation = kFirstConversation;
    std::map<uintptr_t, DataObject> data;
    uintptr_t nextData = kFirstData;
    // Counts the program's attempts at a fresh start, refused ones included, for RefusesToStart.
    int programInitializations = 0;
    // One flag for the whole library, not per conversation: while a transaction waits or its
    // callback runs, a further one gets DMLERR_REENTRANCY.
    bool inTransaction = false;
    std::vector<std::function<void()>> afterAnswer;
};

DdeState &State() {
    static DdeState state;
    return state;
}

void Forget() { State() = DdeState(); }

// The comma expression runs the registration during static initialisation; the value itself
// carries no information.
const bool registered = (RegisterReset(Forget), true);

// Returns null for an id that was not handed out or has been uninitialised. The exported functions
// use this as their check of the instance.
Instance *FindInstance(DWORD id) {
    (void)registered;
    auto it = State().instances.find(id);
    return it == State().instances.end() ? nullptr : &it->second;
}

bool Quiet(DWORD id) {
    Instance *inst = FindInstance(id);
    return inst && inst->peer;
}

// An unknown id is ignored, so callers may pass the 0 that stands for no client.
void SetError(DWORD id, UINT error) {
    if (Instance *inst = FindInstance(id)) inst->lastError = error;
}

// The handle is an offset into the table: 0xC002 names strings[2]. Zero and handles past the end
// give an empty text, which lets callers record a missing name without a check.
std::string StringOf(uintptr_t hsz) {
    DdeState &s = State();
    if (hsz < kFirstString || hsz - kFirstString >= s.strings.size()) return std::string();
    return s.strings[hsz - kFirstString];
}

uintptr_t Value(HSZ hsz) { return (uintptr_t)hsz; }
HSZ StringHandle(uintptr_t value) { return (HSZ)value; }

// Accepts the handle of either side; the caller compares it with clientHandle to learn which. The
// pointer goes into a vector, so it holds only until a conversation is added.
Conversation *FindConversation(uintptr_t handle) {
    for (Conversation &c : State().conversations)
        if (c.clientHandle == handle || c.serverHandle == handle) return &c;
    return nullptr;
}

DataObject *FindData(HDDEDATA h) {
    auto it = State().data.find((uintptr_t)h);
    return it == State().data.end() ? nullptr : &it->second;
}

// Copies the bytes, so the source may go away at once. The object lives until it is freed, its
// owner uninitialises or the library erases it.
HDDEDATA NewData(DWORD owner, const BYTE *bytes, size_t size) {
    DdeState &s = State();
    uintptr_t handle = s.nextData++;
    DataObject &d = s.data[handle];
    d.owner = owner;
    d.bytes.assign(bytes, bytes + size);
    return (HDDEDATA)handle;
}

// A type outside this list is recorded as "other"; the code field that Call writes beside it still
// tells the number.
const char *TypeName(UINT type) {
    switch (type) {
    case XTYP_ADVDATA: return "XTYP_ADVDATA";
    case XTYP_XACT_COMPLETE: return "XTYP_XACT_COMPLETE";
    case XTYP_REGISTER: return "XTYP_REGISTER";
    case XTYP_UNREGISTER: return "XTYP_UNREGISTER";
    case XTYP_DISCONNECT: return "XTYP_DISCONNECT";
    case XTYP_ERROR: return "XTYP_ERROR";
    default: return "other";
    }
}

// Calls an instance's callback as the library does; the program's callbacks are
// recorded with their answer.
HDDEDATA Call(DWORD id, UINT type, UINT format, uintptr_t conv, uintptr_t hsz1, uintptr_t hsz2, HDDEDATA data,
              ULONG_PTR data1, ULONG_PTR data2) {
    Instance *inst = FindInstance(id);
    if (!inst || !inst->callback) return 0;
    // Read before the callback, which may uninitialise its own instance and leave the pointer
    // dangling.
    bool quiet = inst->peer;
    HDDEDATA result =
        inst->callback(type, format, (HCONV)conv, StringHandle(hsz1), StringHandle(hsz2), data, data1, data2);
    if (!quiet)
        Record("dde", {Field("type", "callback"), Field("xtyp", TypeName(type)), Field("code", type),
                       Field("result", (unsigned long long)(uintptr_t)result)});
    return result;
}

// Tells every other instance that a service name came or went, as the library
// broadcasts registrations to everyone who has not filtered them.
void Broadcast(DWORD from, UINT type, uintptr_t service) {
    DWORD skip = type == XTYP_REGISTER ? CBF_SKIP_REGISTRATIONS : CBF_SKIP_UNREGISTRATIONS;
    // The ids are gathered first because a callback may add or remove instances while the map is
    // being walked. Call looks each id up again, so one that has gone in the meantime is passed
    // over.
    std::vector<DWORD> targets;
    for (auto &entry : State().instances)
        if (entry.first != from && !(entry.second.flags & skip)) targets.push_back(entry.first);
    for (DWORD id : targets) Call(id, type, 0, 0, service, service, 0, 0, 0);
}

// Ends a conversation from one side; the partner hears of it unless it filters
// disconnects.
void EndConversation(Conversation &conv, bool byClient) {
    // Cleared before the partner is told, so that a DdeDisconnect from inside its callback finds
    // the conversation closed and does not send a second notice.
    conv.connected = false;
    DWORD partner = byClient ? conv.server : conv.client;
    uintptr_t partnerHandle = byClient ? conv.serverHandle : conv.clientHandle;
    Instance *inst = FindInstance(partner);
    if (inst && !(inst->flags & CBF_SKIP_DISCONNECTS))
        Call(partner, XTYP_DISCONNECT, 0, partnerHandle, 0, 0, 0, 0, conv.client == conv.server);
}

void RunAfterAnswer() {
    // The queue is swapped out before it runs: work that queues more work adds to the fresh list,
    // not to the one being walked, and waits for the next transaction's end.
    std::vector<std::function<void()>> work;
    work.swap(State().afterAnswer);
    for (auto &w : work) w();
}

// Takes the bytes up to the first NUL, or the whole object if it has none, for the transcript.
std::string TextOf(const std::vector<BYTE> &bytes) {
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) ++n;
    return std::string((const char *)bytes.data(), n);
}

// A zero *instance makes a new one and writes its id back; a nonzero one must exist already. A
// reinitialisation replaces the flags and leaves the callback and the peer mark as they were.
UINT Initialize(DWORD *instance, PFNCALLBACK callback, DWORD flags, bool peer) {
    if (!instance || !callback) return DMLERR_INVALIDPARAMETER;
    if (*instance != 0) {
        // Reinitialisation changes the flags of an existing instance.
        Instance *inst = FindInstance(*instance);
        if (!inst) return DMLERR_INVALIDPARAMETER;
        inst->flags = flags;
        return DMLERR_NO_ERROR;
    }
    DdeState &s = State();
    DWORD id = s.nextInstance++;
    Instance &inst = s.instances[id];
    inst.callback = callback;
    inst.flags = flags;
    inst.peer = peer;
    *instance = id;
    return DMLERR_NO_ERROR;
}

// The desktop's [shell] "ddeml refuses = N | always": the first N starts of the
// program's DDEML fail.
bool RefusesToStart(int attempt) {
    for (const DesktopEntry &e : DesktopSection("shell")) {
        if (ToLower(e.key) != "ddeml refuses") continue;
        if (ToLower(e.value) == "always") return true;
        uint64_t n = 0;
        if (!ParseUnsigned(e.value, n)) DesktopError("[shell] ddeml refuses wants a number or always: " + e.value);
        return (uint64_t)attempt <= n;
    }
    return false;
}

}  // namespace

// Goes straight to Initialize, so a peer's start is neither recorded nor counted against "ddeml
// refuses".
UINT DdeInitializePeer(DWORD *instance, PFNCALLBACK callback, DWORD flags) {
    return Initialize(instance, callback, flags, true);
}

void SetDdeAnswerDelay(DWORD instance, uint64_t ms) {
    if (Instance *inst = FindInstance(instance)) inst->answerDelay = ms;
}

// The work waits in the shared state until Transact has turned the callback's answer into a
// result.
void DdeAfterAnswer(std::function<void()> work) { State().afterAnswer.push_back(std::move(work)); }

}  // namespace w32

using namespace w32;

UINT WINAPI DdeInitializeA(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD) {
    // Taken before Initialize writes the new id, since both the peers' start and the refusal count
    // apply to a fresh start and not to a change of flags.
    bool fresh = pidInst && *pidInst == 0;
    // The desktop's DDE servers (its shell) were running before the program started.
    if (fresh) StartPeers(PeerService::Dde);
    UINT result;
    // The counter moves only for a fresh start, because && stops before it otherwise. On a refusal
    // *pidInst stays zero, so the program can try again with the same variable.
    if (fresh && RefusesToStart(++State().programInitializations))
        result = DMLERR_SYS_ERROR;
    else
        result = Initialize(pidInst, pfnCallback, afCmd, false);
    Record("dde", {Field("type", "initialize"), Field("flags", (unsigned)afCmd), Field("result", result),
                   Field("instance", (unsigned)(result == DMLERR_NO_ERROR && pidInst ? *pidInst : 0))});
    return result;
}

// The order matters: conversations end and names are withdrawn while the instance still exists, so
// that callbacks run from here can look it up. Its data objects and the instance itself go last.
BOOL WINAPI DdeUninitialize(DWORD idInst) {
    Instance *inst = FindInstance(idInst);
    if (!inst) return FALSE;
    bool quiet = inst->peer;
    DdeState &s = State();
    // Walks by index and reads the size on each pass, because a partner's disconnect callback may
    // connect again and grow the vector, which would invalidate an iterator.
    for (size_t i = 0; i < s.conversations.size(); ++i) {
        Conversation &c = s.conversations[i];
        // For a conversation of the instance with itself the client side is taken as the one that
        // ends it, so the notice goes to its own server handle.
        if (c.connected && (c.client == idInst || c.server == idInst)) EndConversation(c, c.client == idInst);
    }
    // Looked up again because the disconnect callbacks may have uninitialised this instance. The
    // services are copied for the same reason: the broadcasts run callbacks too.
    inst = FindInstance(idInst);
    std::vector<uintptr_t> services = inst ? inst->services : std::vector<uintptr_t>();
    for (uintptr_t service : services) Broadcast(idInst, XTYP_UNREGISTER, service);
    for (auto it = s.data.begin(); it != s.data.end();) {
        if (it->second.owner == idInst)
            it = s.data.erase(it);
        else
            ++it;
    }
    s.instances.erase(idInst);
    if (!quiet) Record("dde", {Field("type", "uninitialize"), Field("instance", (unsigned)idInst), Field("result", 1)});
    return TRUE;
}

// Reading the error clears it, so a second call gives DMLERR_NO_ERROR unless something failed in
// between.
UINT WINAPI DdeGetLastError(DWORD idInst) {
    Instance *inst = FindInstance(idInst);
    if (!inst) return DMLERR_DLL_NOT_INITIALIZED;
    UINT error = inst->lastError;
    inst->lastError = DMLERR_NO_ERROR;
    return error;
}

HSZ WINAPI DdeCreateStringHandleA(DWORD idInst, LPCSTR psz, int iCodePage) {
    Instance *inst = FindInstance(idInst);
    if (!inst) return 0;
    if (!psz || strlen(psz) > 255 || (iCodePage != 0 && iCodePage != CP_WINANSI)) {
        inst->lastError = DMLERR_INVALIDPARAMETER;
        return 0;
    }
    // String handles are shared by every instance and compare without regard to case.
    DdeState &s = State();
    uintptr_t handle = 0;
    // A linear search keeps one handle per text: after "Shell", asking for "SHELL" gives the same
    // handle, and the stored spelling remains "Shell". The comparison of names elsewhere can
    // therefore be one of numbers.
    for (size_t i = 0; i < s.strings.size() && !handle; ++i)
        if (SameTextNoCase(s.strings[i], psz)) handle = kFirstString + i;
    if (!handle) {
        s.strings.push_back(psz);
        handle = kFirstString + s.strings.size() - 1;
    }
    inst->stringUses[handle]++;
    return StringHandle(handle);
}

// Gives back one use by this instance. A handle it holds no use of is an error, even if another
// instance holds one. The text is not removed, so the number is not given to a different string
// later.
BOOL WINAPI DdeFreeStringHandle(DWORD idInst, HSZ hsz) {
    Instance *inst = FindInstance(idInst);
    if (!inst) return FALSE;
    auto it = inst->stringUses.find(Value(hsz));
    if (it == inst->stringUses.end()) {
        inst->lastError = DMLERR_INVALIDPARAMETER;
        return FALSE;
    }
    if (--it->second == 0) inst->stringUses.erase(it);
    return TRUE;
}

DWORD WINAPI DdeQueryStringA(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int) {
    if (!FindInstance(idInst)) return 0;
    std::string text = StringOf(Value(hsz));
    // Without a buffer the answer is the length, not counting the terminating NUL that a buffer
    // needs room for.
    if (!psz) return (DWORD)text.size();
    if (cchMax == 0) return 0;
    // One place is kept for the NUL: with cchMax 4, "Shell" becomes "She" and 3 is returned. The
    // test for zero above keeps cchMax - 1 from wrapping.
    size_t n = text.size() < cchMax - 1 ? text.size() : cchMax - 1;
    memcpy(psz, text.data(), n);
    psz[n] = 0;
    return (DWORD)n;
}

// Equal numbers mean equal text without regard to case, since the table holds one handle per text.
// The order otherwise is that of creation, not of the alphabet.
int WINAPI DdeCmpStringHandles(HSZ hsz1, HSZ hsz2) {
    uintptr_t a = Value(hsz1), b = Value(hsz2);
    return a == b ? 0 : (a < b ? -1 : 1);
}

HDDEDATA WINAPI DdeNameService(DWORD idInst, HSZ hsz1, HSZ, UINT afCmd) {
    Instance *inst = FindInstance(idInst);
    if (!inst) return 0;
    if (inst->flags & APPCMD_CLIENTONLY) {
        inst->lastError = DMLERR_DLL_USAGE;
        return 0;
    }
    uintptr_t name = Value(hsz1);
    if (afCmd & DNS_REGISTER) {
        inst->services.push_back(name);
        Broadcast(idInst, XTYP_REGISTER, name);
    } else if (afCmd & DNS_UNREGISTER) {
        // A zero name withdraws every service of the instance. The list is replaced before the
        // broadcasts, so a callback that tries to connect no longer finds the names.
        std::vector<uintptr_t> gone;
        for (uintptr_t s : inst->services)
            if (name == 0 || s == name) gone.push_back(s);
        std::vector<uintptr_t> kept;
        for (uintptr_t s : inst->services)
            if (!(name == 0 || s == name)) kept.push_back(s);
        inst->services = kept;
        for (uintptr_t s : gone) Broadcast(idInst, XTYP_UNREGISTER, s);
    }
    return (HDDEDATA)1;
}

// Offers the conversation to the matching servers in turn, in order of instance id, and stops at
// the first whose XTYP_CONNECT callback returns nonzero.
HCONV WINAPI DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC) {
    Instance *inst = FindInstance(idInst);
    if (!inst) return 0;
    bool quiet = inst->peer;
    uintptr_t service = Value(hszService), topic = Value(hszTopic);
    uintptr_t handle = 0;
    // Collected before any callback runs, because a callback may change the instances or their
    // services. A zero service matches every registered name.
    std::vector<DWORD> servers;
    for (auto &entry : State().instances)
        for (uintptr_t s : entry.second.services)
            if ((service == 0 || s == service) && !(entry.second.flags & CBF_FAIL_CONNECTIONS))
                servers.push_back(entry.first);
    for (DWORD server : servers) {
        if (server == idInst && (FindInstance(server)->flags & CBF_FAIL_SELFCONNECTIONS)) continue;
        HDDEDATA accepted = Call(server, XTYP_CONNECT, 0, 0, topic, service, 0, (ULONG_PTR)pCC, server == idInst);
        if (!accepted) continue;
        DdeState &s = State();
        Conversation conv;
        // Handles are taken in pairs: the first conversation has 0x2000 for the client and 0x2001
        // for the server.
        conv.clientHandle = s.nextConversation++;
        conv.serverHandle = s.nextConversation++;
        conv.client = idInst;
        conv.server = server;
        conv.service = service;
        conv.topic = topic;
        conv.connected = true;
        // Stored before the confirmation is sent, so the server can already use its handle inside
        // that callback.
        s.conversations.push_back(conv);
        handle = conv.clientHandle;
        // Looked up anew, as the server may have uninitialised itself while it answered
        // XTYP_CONNECT.
        Instance *srv = FindInstance(server);
        if (srv && !(srv->flags & CBF_SKIP_CONNECT_CONFIRMS))
            Call(server, XTYP_CONNECT_CONFIRM, 0, conv.serverHandle, topic, service, 0, 0, server == idInst);
        break;
    }
    if (!handle) SetError(idInst, DMLERR_NO_CONV_ESTABLISHED);
    if (!quiet)
        Record("dde", {Field("type", "connect"), Field("service", StringOf(service)), Field("topic", StringOf(topic)),
                       Field("result", (unsigned long long)handle)});
    return (HCONV)handle;
}

// Either side may end the conversation. A second call finds the record but not a connection, so it
// returns FALSE and sets the caller's error; an unknown handle returns FALSE without a record.
BOOL WINAPI DdeDisconnect(HCONV hConv) {
    Conversation *conv = FindConversation((uintptr_t)hConv);
    if (!conv) return FALSE;
    bool byClient = conv->clientHandle == (uintptr_t)hConv;
    DWORD self = byClient ? conv->client : conv->server;
    // Taken before the partner's callback runs, while the caller's instance is still there to ask.
    bool quiet = Quiet(self);
    BOOL result = FALSE;
    if (conv->connected) {
        EndConversation(*conv, byClient);
        result = TRUE;
    } else {
        SetError(self, DMLERR_NO_CONV_ESTABLISHED);
    }
    if (!quiet)
        Record("dde", {Field("type", "disconnect"), Field("conversation", (unsigned long long)(uintptr_t)hConv),
                       Field("result", result)});
    return result;
}

namespace {

// What Transact or a failed check in DdeClientTransaction leaves: the value to return, the error
// for the client and the flags for *pdwResult.
struct Outcome {
    HDDEDATA result = 0;
    UINT error = DMLERR_NO_ERROR;
    DWORD status = 0;
};

// A synchronous transaction on a connected conversation: the server's callback
// answers it; the client waits in its modal loop as long as the server takes, at
// most the timeout.
Outcome Transact(Conversation &conv, const std::vector<BYTE> &sent, uintptr_t item, UINT format, UINT type,
                 DWORD timeout) {
    Outcome out;
    DdeState &s = State();
    // A second transaction from inside the modal loop is refused.
    s.inTransaction = true;
    Instance *server = FindInstance(conv.server);
    uint64_t delay = server ? server->answerDelay : 0;
    // A server with a delay of 3000 and a timeout of 1000 is late: the client waits 1000. With a
    // delay of 500 it waits 500, and a delay equal to the timeout is still in time.
    bool late = delay > timeout;
    if (uint64_t wait = late ? timeout : delay) ModalWait(wait);

    // The wait may have run other code, so the server is looked up again. If it has gone or
    // filters this type, the answer stays 0 and ends as DMLERR_NOTPROCESSED, unless the
    // transaction is late.
    server = FindInstance(conv.server);
    DWORD filter = type == XTYP_REQUEST ? CBF_FAIL_REQUESTS : CBF_FAIL_EXECUTES;
    HDDEDATA answer = 0;
    if (server && !(server->flags & filter)) {
        if (type == XTYP_REQUEST) {
            answer = Call(conv.server, XTYP_REQUEST, format, conv.serverHandle, conv.topic, item, 0, 0, 0);
        } else {
            // The command travels as a data object that lives for the callback alone; the server
            // must copy what it wants to keep.
            HDDEDATA command = NewData(conv.server, sent.data(), sent.size());
            answer = Call(conv.server, XTYP_EXECUTE, format, conv.serverHandle, conv.topic, 0, command, 0, 0);
            State().data.erase((uintptr_t)command);
        }
    }
    // Cleared before RunAfterAnswer, so that work queued there may start a transaction of its own.
    s.inTransaction = false;

    if (type == XTYP_REQUEST) {
        DataObject *reply = answer == CBR_BLOCK ? nullptr : FindData(answer);
        if (late) {
            // The callback has run even though the client gave up, so its reply is erased here: no
            // client receives the handle to free it.
            if (reply) State().data.erase((uintptr_t)answer);
            out.error = DMLERR_DATAACKTIMEOUT;
        } else if (reply) {
            reply->owner = conv.client;  // the reply is the client's to free
            out.result = answer;
            out.status = DDE_FACK;
        } else {
            out.error = DMLERR_NOTPROCESSED;
        }
    } else {
        // CBR_BLOCK is tested first because it has every bit set, and its low word would otherwise
        // read as an acknowledgement. For other answers the low 16 bits are the flags, with
        // DDE_FACK taking precedence over DDE_FBUSY.
        DWORD flags = answer == CBR_BLOCK ? DDE_FBUSY : (DWORD)((uintptr_t)answer & 0xFFFF);
        if (late) {
            out.error = DMLERR_EXECACKTIMEOUT;
        } else if (flags & DDE_FACK) {
            out.result = (HDDEDATA)1;
            out.status = DDE_FACK;
        } else if (flags & DDE_FBUSY) {
            out.error = DMLERR_BUSY;
            out.status = DDE_FBUSY;
        } else {
            out.error = DMLERR_NOTPROCESSED;
        }
    }
    RunAfterAnswer();
    return out;
}

}  // namespace

HDDEDATA WINAPI DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType,
                                     DWORD dwTimeout, LPDWORD pdwResult) {
    if (pdwResult) *pdwResult = 0;
    Conversation *conv = FindConversation((uintptr_t)hConv);
    DWORD client = conv ? conv->client : 0;
    bool quiet = conv && Quiet(client);
    std::vector<BYTE> sent;
    if (wType == XTYP_EXECUTE && pData) {
        // With this length pData is a data handle instead of a buffer. Its bytes are copied and
        // the handle itself is left alone.
        if (cbData == 0xFFFFFFFF) {
            if (DataObject *d = FindData((HDDEDATA)pData)) sent = d->bytes;
        } else {
            sent.assign(pData, pData + cbData);
        }
    }
    uintptr_t item = Value(hszItem);

    Outcome out;
    // The checks run from the conversation to the arguments and the first failure decides the
    // error. The server's own handle is refused here, as a transaction starts from the client's
    // side.
    if (!conv || conv->clientHandle != (uintptr_t)hConv || !conv->connected)
        out.error = DMLERR_NO_CONV_ESTABLISHED;
    else if (dwTimeout == TIMEOUT_ASYNC)
        out.error = DMLERR_INVALIDPARAMETER;  // asynchronous transactions are not offered
    else if (State().inTransaction)
        out.error = DMLERR_REENTRANCY;
    else if (wType == XTYP_REQUEST && (item == 0 || wFmt == 0))
        out.error = DMLERR_INVALIDPARAMETER;
    else if (wType == XTYP_EXECUTE && !pData)
        out.error = DMLERR_INVALIDPARAMETER;
    else if (wType != XTYP_REQUEST && wType != XTYP_EXECUTE)
        out.error = DMLERR_INVALIDPARAMETER;
    else
        out = Transact(*conv, sent, item, wFmt, wType, dwTimeout);

    if (out.error != DMLERR_NO_ERROR) SetError(client, out.error);
    if (pdwResult) *pdwResult = out.status;
    if (!quiet) {
        unsigned long long result = (unsigned long long)(uintptr_t)out.result;
        if (wType == XTYP_REQUEST) {
            // The reply is still in the table, now owned by the client, so its text can be
            // recorded before the program gets to free it.
            DataObject *reply = FindData(out.result);
            Record("dde", {Field("type", "request"), Field("item", StringOf(item)), Field("format", wFmt),
                           Field("timeout", (unsigned)dwTimeout), Field("result", result), Field("error", out.error),
                           Field("data", reply ? TextOf(reply->bytes) : std::string())});
        } else {
            Record("dde", {Field("type", wType == XTYP_EXECUTE ? "execute" : "other"), Field("command", TextOf(sent)),
                           Field("format", wFmt), Field("timeout", (unsigned)dwTimeout), Field("result", result),
                           Field("error", out.error)});
        }
    }
    return out.result;
}

HDDEDATA WINAPI DdeCreateDataHandle(DWORD idInst, LPBYTE pSrc, DWORD cb, DWORD cbOff, HSZ, UINT, UINT) {
    if (!FindInstance(idInst)) return 0;
    // The source lands after cbOff zero bytes: cb 4 and cbOff 2 make 6 bytes, of which the first 2
    // are zero. Without a source the object is zeros throughout.
    std::vector<BYTE> bytes(cbOff + cb, 0);
    if (pSrc) memcpy(bytes.data() + cbOff, pSrc, cb);
    return NewData(idInst, bytes.data(), bytes.size());
}

DWORD WINAPI DdeGetData(HDDEDATA hData, LPBYTE pDst, DWORD cbMax, DWORD cbOff) {
    DataObject *d = FindData(hData);
    if (!d) return 0;
    DWORD size = (DWORD)d->bytes.size();
    // Without a buffer the full size is returned, whatever the offset.
    if (!pDst) return size;
    if (cbOff >= size) return 0;
    // Copies what is left after the offset or what fits, whichever is less: 10 bytes, offset 8 and
    // room for 16 give 2. The check above keeps the subtraction from wrapping.
    DWORD n = size - cbOff < cbMax ? size - cbOff : cbMax;
    memcpy(pDst, d->bytes.data() + cbOff, n);
    return n;
}

LPBYTE WINAPI DdeAccessData(HDDEDATA hData, LPDWORD pcbDataSize) {
    DataObject *d = FindData(hData);
    if (!d) return nullptr;
    d->accessed = true;
    if (pcbDataSize) *pcbDataSize = (DWORD)d->bytes.size();
    // An empty object still has an address the caller may hold.
    if (d->bytes.capacity() == 0) d->bytes.reserve(1);
    // The address points into the object's own bytes, so it holds until the object is erased.
    return d->bytes.data();
}

BOOL WINAPI DdeUnaccessData(HDDEDATA hData) {
    DataObject *d = FindData(hData);
    if (!d) return FALSE;
    d->accessed = false;
    return TRUE;
}

BOOL WINAPI DdeFreeDataHandle(HDDEDATA hData) {
    DataObject *d = FindData(hData);
    if (!d) return FALSE;
    State().data.erase((uintptr_t)hData);
    return TRUE;
}
