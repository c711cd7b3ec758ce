// wsprintfA and wvsprintfA with the platform's rules: %[-][#][0][width][.precision]type
// with the types c C d i u x X s S, the size prefixes h, l (32 bits, as int) and
// I64, no floating point, and at most 1,024 bytes of output with its terminator.
#include <windows.h>

#include <cstring>

namespace {

const int kMaxOutput = 1024;  // bytes, the terminating zero included

struct Output {
    char *out;
    int length = 0;
    void Put(char c) {
        if (length < kMaxOutput - 1) out[length++] = c;
    }
    void Fill(char c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
};

struct Conversion {
    bool left = false, prefix = false, zero = false;
    int width = 0;
    int precision = -1;
    bool wide64 = false;
};

// Digits of the magnitude, in base 10 or 16, into buf (reversed); returns the count.
int Digits(unsigned long long v, int base, bool upper, char *buf) {
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 0;
    do {
        buf[n++] = set[v % (unsigned)base];
        v /= (unsigned)base;
    } while (v);
    return n;
}

void PutNumber(Output &o, const Conversion &s, unsigned long long magnitude, bool negative, int base, bool upper) {
    char digits[32];
    int n = Digits(magnitude, base, upper, digits);
    int precision = s.precision <= 0 ? 1 : s.precision;
    if (magnitude == 0 && s.precision == 0) n = 1;  // zero still shows one digit
    int zeros = precision > n ? precision - n : 0;
    const char *head = negative ? "-" : (s.prefix && base == 16 && magnitude != 0 ? (upper ? "0X" : "0x") : "");
    int headLen = (int)strlen(head);
    int body = headLen + zeros + n;
    int pad = s.width > body ? s.width - body : 0;
    if (!s.left && !s.zero) o.Fill(' ', pad);
    for (const char *h = head; *h; ++h) o.Put(*h);
    if (!s.left && s.zero) o.Fill('0', pad);
    o.Fill('0', zeros);
    while (n > 0) o.Put(digits[--n]);
    if (s.left) o.Fill(s.zero ? '0' : ' ', pad);
}

void PutText(Output &o, const Conversion &s, const char *text, int length) {
    if (s.precision >= 0 && length > s.precision) length = s.precision;
    int pad = s.width > length ? s.width - length : 0;
    char fill = s.zero ? '0' : ' ';
    if (!s.left) o.Fill(fill, pad);
    for (int i = 0; i < length; ++i) o.Put(text[i]);
    if (s.left) o.Fill(fill, pad);
}

}  // namespace

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
    Output o;
    o.out = lpOut;
    va_list ap;
    va_copy(ap, arglist);
    for (const char *f = lpFmt; *f; ++f) {
        if (*f != '%') {
            o.Put(*f);
            continue;
        }
        ++f;
        Conversion s;
        for (;; ++f) {
            if (*f == '-')
                s.left = true;
            else if (*f == '#')
                s.prefix = true;
            else if (*f == '0')
                s.zero = true;
            else
                break;
        }
        while (*f >= '0' && *f <= '9') s.width = s.width * 10 + (*f++ - '0');
        if (*f == '.') {
            s.precision = 0;
            for (++f; *f >= '0' && *f <= '9'; ++f) s.precision = s.precision * 10 + (*f - '0');
        }
        if (*f == 'l' || *f == 'h')
            ++f;
        else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
            s.wide64 = true;
            f += 3;
        }
        switch (*f) {
        case 'd':
        case 'i': {
            long long v = s.wide64 ? va_arg(ap, long long) : (long long)va_arg(ap, int);
            unsigned long long magnitude = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
            PutNumber(o, s, magnitude, v < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long v = s.wide64 ? va_arg(ap, unsigned long long) : (unsigned long long)va_arg(ap, unsigned);
            PutNumber(o, s, v, false, *f == 'u' ? 10 : 16, *f == 'X');
            break;
        }
        case 'c':
        case 'C': {
            char c = (char)va_arg(ap, int);
            PutText(o, s, &c, 1);
            break;
        }
        case 's':
        case 'S': {
            const char *text = va_arg(ap, const char *);
            if (!text) text = "(null)";
            // With a precision no more than that many characters are read.
            size_t length = s.precision >= 0 ? strnlen(text, (size_t)s.precision) : strlen(text);
            PutText(o, s, text, (int)length);
            break;
        }
        case '\0':
            --f;  // a lone '%' at the end is dropped
            break;
        default:
            // A character without meaning as a format is copied ("%%" gives "%").
            o.Put(*f);
            break;
        }
    }
    va_end(ap);
    lpOut[o.length] = '\0';
    return o.length;
}

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
    va_list ap;
    va_start(ap, lpFmt);
    int n = wvsprintfA(lpOut, lpFmt, ap);
    va_end(ap);
    return n;
}
