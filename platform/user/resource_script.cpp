// A reader of the resource-script language for what the program's .rc file uses:
// #include and #define, ICON and BITMAP files, DIALOG and DIALOGEX templates with
// their optional statements and control statements, STRINGTABLE blocks, and style
// expressions with |, +, - and NOT.
#include "desktop/desktop.h"
#include "user/resources.h"

#include <cctype>
#include <map>

namespace w32 {
namespace {

// One lexical unit. The value is set for a Number only; text holds a string's contents with its
// escapes resolved, or the spelling of a name or number. The line is kept for error messages.
struct Token {
    enum Kind { End, Name, Number, String, Punct } kind = End;
    std::string text;
    long long value = 0;
    int line = 0;
};

// The names of the platform's headers that scripts use, with their values.
const std::map<std::string, long long> &StandardNames() {
    // The macro stores each name as spelled in the header, so lookups are exact in case.
    // IDC_STATIC is entered by hand with the value -1, outside the macro and its cast to unsigned.
    static const std::map<std::string, long long> names = {
#define NAME(n) {#n, (long long)(unsigned long)(n)}
        NAME(WS_OVERLAPPED),
        NAME(WS_POPUP),
        NAME(WS_CHILD),
        NAME(WS_MINIMIZE),
        NAME(WS_VISIBLE),
        NAME(WS_DISABLED),
        NAME(WS_CLIPSIBLINGS),
        NAME(WS_CLIPCHILDREN),
        NAME(WS_MAXIMIZE),
        NAME(WS_CAPTION),
        NAME(WS_BORDER),
        NAME(WS_DLGFRAME),
        NAME(WS_VSCROLL),
        NAME(WS_HSCROLL),
        NAME(WS_SYSMENU),
        NAME(WS_THICKFRAME),
        NAME(WS_GROUP),
        NAME(WS_TABSTOP),
        NAME(WS_MINIMIZEBOX),
        NAME(WS_MAXIMIZEBOX),
        NAME(WS_SIZEBOX),
        NAME(WS_OVERLAPPEDWINDOW),
        NAME(WS_POPUPWINDOW),
        NAME(WS_CHILDWINDOW),
        NAME(WS_EX_DLGMODALFRAME),
        NAME(WS_EX_NOPARENTNOTIFY),
        NAME(WS_EX_TOPMOST),
        NAME(WS_EX_TRANSPARENT),
        NAME(WS_EX_TOOLWINDOW),
        NAME(WS_EX_WINDOWEDGE),
        NAME(WS_EX_CLIENTEDGE),
        NAME(WS_EX_CONTEXTHELP),
        NAME(WS_EX_CONTROLPARENT),
        NAME(WS_EX_STATICEDGE),
        NAME(WS_EX_APPWINDOW),
        NAME(DS_ABSALIGN),
        NAME(DS_SYSMODAL),
        NAME(DS_3DLOOK),
        NAME(DS_FIXEDSYS),
        NAME(DS_NOFAILCREATE),
        NAME(DS_LOCALEDIT),
        NAME(DS_SETFONT),
        NAME(DS_MODALFRAME),
        NAME(DS_NOIDLEMSG),
        NAME(DS_SETFOREGROUND),
        NAME(DS_CONTROL),
        NAME(DS_CENTER),
        NAME(DS_CENTERMOUSE),
        NAME(DS_CONTEXTHELP),
        NAME(SS_LEFT),
        NAME(SS_CENTER),
        NAME(SS_RIGHT),
        NAME(SS_ICON),
        NAME(SS_BLACKRECT),
        NAME(SS_GRAYRECT),
        NAME(SS_WHITERECT),
        NAME(SS_BLACKFRAME),
        NAME(SS_GRAYFRAME),
        NAME(SS_WHITEFRAME),
        NAME(SS_SIMPLE),
        NAME(SS_LEFTNOWORDWRAP),
        NAME(SS_BITMAP),
        NAME(SS_NOPREFIX),
        NAME(SS_NOTIFY),
        NAME(SS_CENTERIMAGE),
        NAME(SS_SUNKEN),
        NAME(SS_PATHELLIPSIS),
        NAME(ES_LEFT),
        NAME(ES_CENTER),
        NAME(ES_RIGHT),
        NAME(ES_MULTILINE),
        NAME(ES_UPPERCASE),
        NAME(ES_LOWERCASE),
        NAME(ES_PASSWORD),
        NAME(ES_AUTOVSCROLL),
        NAME(ES_AUTOHSCROLL),
        NAME(ES_NOHIDESEL),
        NAME(ES_OEMCONVERT),
        NAME(ES_READONLY),
        NAME(ES_WANTRETURN),
        NAME(ES_NUMBER),
        NAME(BS_PUSHBUTTON),
        NAME(BS_DEFPUSHBUTTON),
        NAME(BS_CHECKBOX),
        NAME(BS_AUTOCHECKBOX),
        NAME(BS_RADIOBUTTON),
        NAME(BS_3STATE),
        NAME(BS_AUTO3STATE),
        NAME(BS_GROUPBOX),
        NAME(BS_USERBUTTON),
        NAME(BS_AUTORADIOBUTTON),
        NAME(BS_OWNERDRAW),
        NAME(BS_LEFTTEXT),
        NAME(CBS_SIMPLE),
        NAME(CBS_DROPDOWN),
        NAME(CBS_DROPDOWNLIST),
        NAME(CBS_OWNERDRAWFIXED),
        NAME(CBS_OWNERDRAWVARIABLE),
        NAME(CBS_AUTOHSCROLL),
        NAME(CBS_OEMCONVERT),
        NAME(CBS_SORT),
        NAME(CBS_HASSTRINGS),
        NAME(CBS_NOINTEGRALHEIGHT),
        NAME(CBS_DISABLENOSCROLL),
        NAME(CBS_UPPERCASE),
        NAME(CBS_LOWERCASE),
        NAME(LBS_NOTIFY),
        NAME(LBS_SORT),
        NAME(LBS_NOREDRAW),
        NAME(LBS_MULTIPLESEL),
        NAME(LBS_OWNERDRAWFIXED),
        NAME(LBS_OWNERDRAWVARIABLE),
        NAME(LBS_HASSTRINGS),
        NAME(LBS_USETABSTOPS),
        NAME(LBS_NOINTEGRALHEIGHT),
        NAME(LBS_MULTICOLUMN),
        NAME(LBS_WANTKEYBOARDINPUT),
        NAME(LBS_EXTENDEDSEL),
        NAME(LBS_DISABLENOSCROLL),
        NAME(LBS_STANDARD),
        NAME(IDOK),
        NAME(IDCANCEL),
        NAME(IDABORT),
        NAME(IDRETRY),
        NAME(IDIGNORE),
        NAME(IDYES),
        NAME(IDNO),
        {"IDC_STATIC", -1},
#undef NAME
    };
    return names;
}

// Reads a script in two passes. Tokenize turns the whole text into tokens and carries out the
// directives on the way; then Statement and its helpers walk the tokens with a cursor. As all
// #defines are done before the first statement is parsed, a statement sees the final value of a
// name, even one defined further down. Included files and #define values are handled by
// short-lived readers of their own.
class Reader {
public:
    Reader(bool (*open)(const std::string &, std::string &)) : open_(open) {}

    // Meant to be called once per reader, since neither the tokens nor the cursor nor the
    // collected script is reset.
    ResourceScript Read(const std::string &fileName, const std::string &text) {
        file_ = fileName;
        Tokenize(fileName, text);
        while (Peek().kind != Token::End) Statement();
        return script_;
    }

private:
    // Null in the reader made for a #define's value, which has no files to open.
    bool (*open_)(const std::string &, std::string &);
    // Holds finished numbers, not replacement text: a value is worked out when its #define is met.
    std::map<std::string, long long> defines_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    std::string file_;
    ResourceScript script_;

    // Never returns, and functions such as NameValue and Operand depend on that: they have no
    // return statement after their last Fail.
    [[noreturn]] void Fail(const Token &at, const std::string &what) {
        DesktopError("resources: " + file_ + ":" + std::to_string(at.line) + ": " + what);
    }

    // ---- Tokens and the preprocessor ------------------------------------------
    void Tokenize(const std::string &fileName, const std::string &text) {
        size_t i = 0;
        int line = 1;
        // Only a real token clears this, so a # after leading spaces or a comment still starts a
        // directive. Elsewhere in a line it becomes ordinary punctuation.
        bool lineStart = true;
        while (i < text.size()) {
            char c = text[i];
            if (c == '\n') {
                line++;
                lineStart = true;
                i++;
                continue;
            }
            if (isspace((unsigned char)c)) {
                i++;
                continue;
            }
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                while (i < text.size() && text[i] != '\n') i++;
                continue;
            }
            // Newlines inside the comment are counted so that later messages give the right line.
            // If the comment is never closed, the index ends up past the text and the outer loop
            // stops.
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                i += 2;
                while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                    if (text[i] == '\n') line++;
                    i++;
                }
                i += 2;
                continue;
            }
            // A directive takes the rest of the line. The index is left on the newline itself so
            // that the top of the loop counts it and sets lineStart again.
            if (c == '#' && lineStart) {
                size_t end = text.find('\n', i);
                if (end == std::string::npos) end = text.size();
                Directive(fileName, text.substr(i + 1, end - i - 1), line);
                i = end;
                continue;
            }
            lineStart = false;
            Token t;
            t.line = line;
            if (c == '"') {
                t.kind = Token::String;
                i++;
                while (i < text.size()) {
                    char d = text[i];
                    // A doubled quote stands for one quote character and must be tested before the
                    // closing quote: "a""b" gives a"b, where the other order would end the string
                    // after a.
                    if (d == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                        t.text += '"';
                        i += 2;
                    } else if (d == '"') {
                        i++;
                        break;
                    } else if (d == '\\' && i + 1 < text.size()) {
                        // The escapes n, t and r become control characters; after a backslash any
                        // other character stands for itself. Thus two backslashes in a path give
                        // one, and a backslash before a quote keeps the string open.
                        char e = text[i + 1];
                        t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                        i += 2;
                    } else {
                        // The token took its line number before the loop, so the message points at
                        // the line where the string began.
                        if (d == '\n') Fail(t, "string without its closing quote");
                        t.text += d;
                        i++;
                    }
                }
            } else if (isdigit((unsigned char)c)) {
                // The whole run of letters and digits is taken first, which brings in hex digits
                // and an L suffix: 0x10L becomes 0x10, value 16. It also makes 12ab one bad number
                // instead of a number followed by a name. A minus sign is never part of the token;
                // Operand applies it.
                t.kind = Token::Number;
                size_t start = i;
                while (i < text.size() && isalnum((unsigned char)text[i])) i++;
                std::string digits = text.substr(start, i - start);
                if (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l')) digits.pop_back();
                uint64_t v = 0;
                if (!ParseNumber(digits, v)) Fail(t, "bad number " + digits);
                t.value = (long long)v;
                t.text = digits;
            } else if (isalpha((unsigned char)c) || c == '_') {
                t.kind = Token::Name;
                size_t start = i;
                while (i < text.size() && (isalnum((unsigned char)text[i]) || text[i] == '_')) i++;
                t.text = text.substr(start, i - start);
            } else {
                // Punctuation is one character per token, which is enough for the operators,
                // commas, brackets and braces that the parser asks for.
                t.kind = Token::Punct;
                t.text = std::string(1, c);
                i++;
            }
            tokens_.push_back(t);
        }
        // The closing End token lets Peek work without a bounds check, even for an empty text, and
        // gives errors at the end of the text a line to name.
        Token end;
        end.line = line;
        tokens_.push_back(end);
    }

    // Returns false at the first character that is not a digit of the base. A bare 0x is too short
    // for the hex branch and fails in the decimal one at the x.
    static bool ParseNumber(const std::string &digits, uint64_t &v) {
        v = 0;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            for (size_t k = 2; k < digits.size(); k++) {
                if (!isxdigit((unsigned char)digits[k])) return false;
                char d = (char)tolower(digits[k]);
                // For 0x1F the first digit gives 1, and the second gives 1 * 16 + 15 = 31.
                v = v * 16 + (unsigned)(isdigit((unsigned char)d) ? d - '0' : d - 'a' + 10);
            }
            return true;
        }
        for (char d : digits) {
            if (!isdigit((unsigned char)d)) return false;
            v = v * 10 + (unsigned)(d - '0');
        }
        return true;
    }

    // #include of an embedded file (angle-bracket headers are the platform's, whose
    // names the reader knows), #define NAME expression; other directives (include
    // guards) have no effect.
    void Directive(const std::string &fileName, const std::string &body, int line) {
        std::vector<std::string> words;
        size_t k = 0;
        while (k < body.size() && isspace((unsigned char)body[k])) k++;
        size_t start = k;
        while (k < body.size() && isalpha((unsigned char)body[k])) k++;
        std::string word = body.substr(start, k - start);
        std::string rest = body.substr(k);
        size_t comment = rest.find("//");
        if (comment != std::string::npos) rest = rest.substr(0, comment);
        Token at;
        at.line = line;
        if (word == "include") {
            size_t q1 = rest.find('"');
            // Without a quote it is an angle-bracket include, which is passed over.
            if (q1 == std::string::npos) return;
            size_t q2 = rest.find('"', q1 + 1);
            if (q2 == std::string::npos) Fail(at, "bad #include");
            std::string name = rest.substr(q1 + 1, q2 - q1 - 1);
            std::string included;
            if (!open_ || !open_(name, included)) Fail(at, "cannot find the included file " + name);
            std::string saved = file_;
            // The included file starts with the names known so far, and what it defines is copied
            // back afterwards, replacing earlier values. Its other tokens are dropped with the
            // inner reader, so an included file contributes #defines and no resources.
            Reader inner(open_);
            inner.defines_ = defines_;
            inner.file_ = name;
            inner.Tokenize(name, included);
            for (const auto &d : inner.defines_) defines_[d.first] = d.second;
            file_ = saved;
            (void)fileName;
        } else if (word == "define") {
            size_t n = 0;
            while (n < rest.size() && isspace((unsigned char)rest[n])) n++;
            size_t nameStart = n;
            while (n < rest.size() && (isalnum((unsigned char)rest[n]) || rest[n] == '_')) n++;
            std::string name = rest.substr(nameStart, n - nameStart);
            std::string value = rest.substr(n);
            // The value is evaluated at once with the names defined above it: after A is defined
            // as 5, defining B as (A + 1) stores 6. Changing A later leaves B at 6. A name used in
            // a value must therefore already be known, or the directive fails.
            Reader expr(nullptr);
            expr.defines_ = defines_;
            expr.file_ = file_;
            expr.Tokenize(file_, value);
            // The inner reader counts lines from 1, so its tokens are given the directive's own
            // line for error messages.
            for (Token &t : expr.tokens_) t.line = line;
            if (expr.Peek().kind == Token::End) return;  // a guard without a value
            defines_[name] = expr.Expression(0, false);
        }
    }

    const Token &Peek() const { return tokens_[pos_]; }
    // Returns the current token and moves on, but never beyond End: at the end of the text it
    // keeps returning End, and Peek stays in range. The references that it and Peek return remain
    // valid during parsing because no tokens are added by then.
    const Token &Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool IsPunct(const char *p) const { return Peek().kind == Token::Punct && Peek().text == p; }
    // The comparison is exact, so keywords such as BEGIN or STYLE are recognised in capitals only.
    bool IsWord(const char *w) const { return Peek().kind == Token::Name && Peek().text == w; }

    void Expect(const char *p) {
        if (!IsPunct(p)) Fail(Peek(), std::string("expected '") + p + "'");
        Next();
    }

    // Takes a comma if there is one and tells whether it did. Callers use the answer to decide
    // whether an optional argument follows.
    bool Comma() {
        if (!IsPunct(",")) return false;
        Next();
        return true;
    }

    // The script's own #defines come first, so a script can give a platform name another value.
    long long NameValue(const Token &t) {
        auto d = defines_.find(t.text);
        if (d != defines_.end()) return d->second;
        auto s = StandardNames().find(t.text);
        if (s != StandardNames().end()) return s->second;
        Fail(t, "unknown name " + t.text);
    }

    // A unary minus or ~ applies to the next operand alone: -2 + 5 is 3, not -7.
    long long Operand() {
        const Token &t = Next();
        if (t.kind == Token::Number) return t.value;
        if (t.kind == Token::Name) return NameValue(t);
        if (t.kind == Token::Punct && t.text == "(") {
            // Brackets start again from 0, so a NOT inside them cannot clear bits gathered
            // outside.
            long long v = Expression(0, false);
            Expect(")");
            return v;
        }
        if (t.kind == Token::Punct && t.text == "-") return -Operand();
        if (t.kind == Token::Punct && t.text == "~") return ~Operand();
        Fail(t, "expected a number");
    }

    // An expression of |, + and -, left to right, starting from an initial value
    // (a statement's default style). "NOT X" clears X's bits from what stands so far.
    long long Expression(long long initial, bool) {
        // The first operand is joined to the initial value with |. Starting from WS_CHILD |
        // WS_VISIBLE (0x50000000), "NOT WS_VISIBLE | WS_BORDER" first clears down to 0x40000000
        // and then gives 0x40800000. There is no precedence: 1 | 1 + 1 is (1 | 1) + 1 = 2. With
        // NOT, the operator before it plays no part.
        long long v = initial;
        char op = '|';
        for (;;) {
            bool negate = false;
            if (IsWord("NOT")) {
                Next();
                negate = true;
            }
            long long x = Operand();
            if (negate)
                v &= ~x;
            else if (op == '+')
                v += x;
            else if (op == '-')
                v -= x;
            else
                v |= x;
            // The token that ends the expression, such as a comma or BEGIN, is left for the caller
            // to read.
            if (!IsPunct("|") && !IsPunct("+") && !IsPunct("-")) return v;
            op = Next().text[0];
        }
    }

    int Int() { return (int)Expression(0, false); }

    // A number, or a word that the script has #defined, gives a numeric name: with IDI_APP defined
    // as 101, "IDI_APP ICON ..." is resource 101. Other words and quoted strings become text names
    // in capitals. The platform's names are not consulted here, so an undefined word is no error.
    ResourceName Name(const Token &t) {
        ResourceName n;
        if (t.kind == Token::Number) {
            n.numeric = true;
            n.id = (unsigned)t.value;
        } else if (t.kind == Token::Name) {
            auto d = defines_.find(t.text);
            if (d != defines_.end()) {
                n.numeric = true;
                n.id = (unsigned)d->second;
            } else {
                for (char c : t.text) n.name += (char)toupper((unsigned char)c);
            }
        } else if (t.kind == Token::String) {
            for (char c : t.text) n.name += (char)toupper((unsigned char)c);
        } else {
            Fail(t, "expected a resource name");
        }
        return n;
    }

    std::string StringToken(const char *what) {
        const Token &t = Next();
        if (t.kind != Token::String) Fail(t, std::string("expected ") + what);
        return t.text;
    }

    // Memory and load options of older scripts have no effect.
    void SkipOptions() {
        static const char *options[] = {"DISCARDABLE", "MOVEABLE",   "FIXED",  "PURE",     "IMPURE",
                                        "PRELOAD",     "LOADONCALL", "SHARED", "NONSHARED"};
        // Takes any number of options in any order and stops, without consuming it, at the first
        // token that is not one.
        for (;;) {
            bool found = false;
            for (const char *o : options)
                if (IsWord(o)) found = true;
            if (!found) return;
            Next();
        }
    }

    // ---- Statements -----------------------------------------------------------
    void Statement() {
        // LANGUAGE and STRINGTABLE have no resource name in front, so they must be recognised
        // before the first token is taken as a name. For the rest the name comes first and the
        // type second.
        const Token first = Next();
        if (first.kind == Token::Name && first.text == "LANGUAGE") {
            Int();
            Expect(",");
            Int();
            return;
        }
        if (first.kind == Token::Name && first.text == "STRINGTABLE") {
            StringTable();
            return;
        }
        ResourceName name = Name(first);
        const Token type = Next();
        if (type.kind != Token::Name) Fail(type, "expected a resource type");
        SkipOptions();
        if (type.text == "ICON" || type.text == "BITMAP") {
            FileResource f;
            f.type = type.text;
            f.name = name;
            // Just the file's name is recorded; its contents are fetched when the resource is
            // looked up.
            f.file = StringToken("a file name");
            script_.files.push_back(f);
        } else if (type.text == "DIALOG" || type.text == "DIALOGEX") {
            Dialog(name, type.text == "DIALOGEX");
        } else {
            Fail(type, "unsupported resource type " + type.text);
        }
    }

    // STRINGTABLE [options] BEGIN id[,] "text" ... END
    void StringTable() {
        SkipOptions();
        if (IsWord("BEGIN"))
            Next();
        else
            Expect("{");
        while (!IsWord("END") && !IsPunct("}")) {
            // Without this check a missing END would show up as a complaint about a missing
            // number.
            if (Peek().kind == Token::End) Fail(Peek(), "string table without END");
            StringResource entry;
            // Ids are cut to 16 bits, as LoadStringA does with the id it is asked for: 65537 is
            // stored as 1. The duplicate test below compares the cut ids, and it covers all string
            // tables of the script, not just this one.
            entry.id = (unsigned)Int() & 0xFFFF;
            Comma();
            entry.text = StringToken("the string");
            for (const StringResource &earlier : script_.strings)
                if (earlier.id == entry.id) Fail(Peek(), "string " + std::to_string(entry.id) + " given twice");
            script_.strings.push_back(entry);
        }
        Next();
    }

    void Dialog(const ResourceName &name, bool extended) {
        DialogTemplate d;
        d.name = name;
        d.extended = extended;
        d.x = Int();
        Expect(",");
        d.y = Int();
        Expect(",");
        d.cx = Int();
        Expect(",");
        d.cy = Int();
        // DIALOGEX allows a fifth number, the help id, which is read and dropped.
        if (extended && Comma()) Int();
        bool styled = false;
        // Style bits implied by CAPTION and FONT are gathered apart, because STYLE assigns d.style
        // outright and may come before or after them. Setting them directly would lose WS_CAPTION
        // when CAPTION precedes STYLE.
        DWORD extra = 0;
        // The optional statements may come in any order, and a repeated one replaces the earlier
        // value. The first token that is none of them ends the loop and must open the control
        // list.
        for (;;) {
            if (IsWord("STYLE")) {
                Next();
                d.style = (DWORD)Expression(0, true);
                styled = true;
            } else if (IsWord("EXSTYLE")) {
                Next();
                d.exStyle = (DWORD)Expression(0, true);
            } else if (IsWord("CAPTION")) {
                Next();
                d.caption = StringToken("the caption");
                extra |= WS_CAPTION;
            } else if (IsWord("FONT")) {
                Next();
                d.fontSize = Int();
                Expect(",");
                // The further numbers that DIALOGEX allows after the face name are read and
                // dropped.
                d.fontFace = StringToken("the font's face name");
                while (Comma()) Int();
                extra |= DS_SETFONT;
            } else if (IsWord("CLASS")) {
                Next();
                d.className = StringToken("a class name");
            } else if (IsWord("MENU")) {
                // The second Next skips the menu's name, which may be a number, a word or a
                // string; it is not recorded.
                Next();
                Next();
            } else if (IsWord("LANGUAGE")) {
                Next();
                Int();
                Expect(",");
                Int();
            } else if (IsWord("CHARACTERISTICS") || IsWord("VERSION")) {
                Next();
                Int();
            } else {
                break;
            }
        }
        // Used only when no STYLE was given; even STYLE 0 counts as given and keeps this default
        // out.
        if (!styled) d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        d.style |= extra;
        if (IsWord("BEGIN"))
            Next();
        else
            Expect("{");
        while (!IsWord("END") && !IsPunct("}")) {
            if (Peek().kind == Token::End) Fail(Peek(), "dialog without END");
            d.controls.push_back(Control());
        }
        Next();
        script_.dialogs.push_back(d);
    }

    // Describes one shorthand control statement: the window class it creates, its styles, and
    // whether a text argument precedes the id.
    struct Kind {
        const char *word;
        const char *className;
        DWORD base;      // the statement's own type bits
        DWORD defaults;  // its style when the statement gives none
        bool hasText;
    };

    ControlTemplate Control() {
        static const Kind kinds[] = {
            {"PUSHBUTTON", "Button", BS_PUSHBUTTON, BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"CHECKBOX", "Button", BS_CHECKBOX, BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX, BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"RADIOBUTTON", "Button", BS_RADIOBUTTON, BS_RADIOBUTTON, true},
            {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, BS_AUTORADIOBUTTON, true},
            {"GROUPBOX", "Button", BS_GROUPBOX, BS_GROUPBOX, true},
            {"LTEXT", "Static", SS_LEFT, SS_LEFT | WS_GROUP, true},
            {"CTEXT", "Static", SS_CENTER, SS_CENTER | WS_GROUP, true},
            {"RTEXT", "Static", SS_RIGHT, SS_RIGHT | WS_GROUP, true},
            {"ICON", "Static", SS_ICON, SS_ICON, true},
            {"EDITTEXT", "Edit", ES_LEFT, ES_LEFT | WS_BORDER | WS_TABSTOP, false},
            {"COMBOBOX", "ComboBox", 0, CBS_SIMPLE | WS_TABSTOP, false},
            {"LISTBOX", "ListBox", 0, LBS_NOTIFY | WS_BORDER, false},
        };
        const Token word = Next();
        if (word.kind != Token::Name) Fail(word, "expected a control statement");
        ControlTemplate c;
        // Used as the starting value of the style expression and not added afterwards, so that a
        // script can write NOT WS_VISIBLE to get a hidden control.
        const DWORD always = WS_CHILD | WS_VISIBLE;
        // The general form names its class and style itself, in the order text, id, class, style,
        // position and size, then an optional extended style. It returns here, before the lookup
        // in the table of shorthand statements.
        if (word.text == "CONTROL") {
            c.text = TextOrName(c);
            Expect(",");
            c.id = (long)Int();
            Expect(",");
            const Token cls = Next();
            if (cls.kind == Token::String || cls.kind == Token::Name)
                c.className = cls.text;
            else
                Fail(cls, "expected a class name");
            Expect(",");
            c.style = (DWORD)Expression(always, true);
            Expect(",");
            Position(c, true);
            if (Comma()) c.exStyle = (DWORD)Expression(0, true);
            NormaliseClass(c);
            return c;
        }
        const Kind *kind = nullptr;
        for (const Kind &k : kinds)
            if (word.text == k.word) kind = &k;
        if (!kind) Fail(word, "unsupported control statement " + word.text);
        c.className = kind->className;
        if (kind->hasText) {
            c.text = TextOrName(c);
            Expect(",");
        }
        c.id = (long)Int();
        Expect(",");
        // An icon may leave out its width and height. If it gives a style, it must give them too,
        // since Position takes a comma after y as the start of the size.
        bool iconControl = word.text == "ICON";
        Position(c, !iconControl);
        c.style = always | kind->defaults;
        if (Comma()) {
            // A given style replaces the defaults but keeps the type bits: an EDITTEXT with a
            // style has a border or a tab stop only if the script asks for it.
            c.style = (DWORD)Expression(always | kind->base, true);
            if (Comma()) c.exStyle = (DWORD)Expression(0, true);
        }
        return c;
    }

    // A control's text: a string, or (for icons) a resource name or number.
    std::string TextOrName(ControlTemplate &c) {
        // The name is stored in c.image for a string as well, because the class and style that
        // would show whether this is an image are not known yet when CONTROL is read.
        const Token t = Next();
        if (t.kind == Token::String) {
            c.image = Name(t);
            return t.text;
        }
        if (t.kind == Token::Name || t.kind == Token::Number) {
            c.image = Name(t);
            return c.image.Text();
        }
        Fail(t, "expected the control's text");
    }

    void Position(ControlTemplate &c, bool sizeRequired) {
        c.x = Int();
        Expect(",");
        c.y = Int();
        // Returning here leaves cx and cy as they were.
        if (!sizeRequired && !IsPunct(",")) return;
        Expect(",");
        c.cx = Int();
        Expect(",");
        c.cy = Int();
    }

    // Gives the standard classes the same spelling as the shorthand table, so "BUTTON" becomes
    // "Button". Other class names stay as the script wrote them.
    static void NormaliseClass(ControlTemplate &c) {
        static const char *known[] = {"Button", "Static", "Edit", "ComboBox", "ListBox"};
        for (const char *k : known)
            if (SameTextNoCase(c.className, k)) c.className = k;
    }
};

}  // namespace

bool ResourceName::Matches(LPCSTR wanted) const {
    // This test must come first: a small integer passed as a name is not a pointer and must not be
    // read as text.
    if (IS_INTRESOURCE(wanted)) return numeric && id == (unsigned)(uintptr_t)wanted;
    std::string text = wanted;
    // "#101" asks for the numeric name 101. The digits are compared as text, so "#0101" does not
    // match it. A numeric name and a text name never match each other.
    if (!text.empty() && text[0] == '#') return numeric && std::to_string(id) == text.substr(1);
    return !numeric && SameTextNoCase(name, text);
}

ResourceScript ParseResourceScript(const std::string &fileName, const std::string &text,
                                   bool (*open)(const std::string &, std::string &)) {
    // Each call uses a fresh reader, so no #defines carry over from one script to the next.
    Reader reader(open);
    return reader.Read(fileName, text);
}

}  // namespace w32
