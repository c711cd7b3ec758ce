// Who signed a setup file: the certificate table's PKCS#7 signatures, read far
// enough to find each signer's certificate (the primary signature's, then those
// nested in it) and to write its subject and issuer as RFC 4514 names. Whether
// a signature is valid is the signer tool's to check (osslsigncode verify).
#include <algorithm>
#include <cstdio>

#include "archive/format.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

// One DER element: its tag byte, its content, and the whole element.
struct Element {
    unsigned tag = 0;
    const unsigned char *content = nullptr;
    size_t length = 0;
    const unsigned char *start = nullptr;
    size_t size = 0;
};

const unsigned TagInteger = 0x02, TagOid = 0x06, TagSequence = 0x30, TagSet = 0x31;
const unsigned TagContext0 = 0xA0, TagContext1 = 0xA1;
const unsigned TagUtf8 = 0x0C, TagPrintable = 0x13, TagTeletex = 0x14, TagIa5 = 0x16, TagUniversal = 0x1C,
               TagBmp = 0x1E;

// The certificate table's entries: WIN_CERT_REVISION_2_0, WIN_CERT_TYPE_PKCS_SIGNED_DATA.
const uint16_t CertificateRevision = 0x0200, CertificateTypeSignedData = 0x0002;
// A table is a few kilobytes; a larger one is not read.
const size_t LargestTable = 1 << 20;
// How deep signatures may nest in one another.
const int DeepestNesting = 8;

// The DER bytes of the object identifiers that are looked for.
const unsigned char SignedDataOid[] = { 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02 };
const unsigned char NestedSignatureOid[] = { 0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x04, 0x01 };

// Elements one after the other within a content.
class Reader {
public:
    Reader(const unsigned char *bytes, size_t length) : at_(bytes), left_(length)
    {
    }
    explicit Reader(const Element &element) : at_(element.content), left_(element.length)
    {
    }
    bool AtEnd() const
    {
        return left_ == 0;
    }
    bool Next(Element *element)
    {
        if (left_ < 2 || (at_[0] & 0x1F) == 0x1F)
            return false;
        size_t header = 2, length = at_[1];
        if (length & 0x80) {
            size_t count = length & 0x7F;
            if (count == 0 || count > 4 || left_ < 2 + count)
                return false;
            length = 0;
            for (size_t i = 0; i < count; i++)
                length = (length << 8) | at_[2 + i];
            header += count;
        }
        if (length > left_ - header)
            return false;
        element->tag = at_[0];
        element->start = at_;
        element->content = at_ + header;
        element->length = length;
        element->size = header + length;
        at_ += element->size;
        left_ -= element->size;
        return true;
    }
    // The next element, which must have that tag.
    bool Expect(unsigned tag, Element *element)
    {
        return Next(element) && element->tag == tag;
    }
    // Passes over an optional element of that tag.
    bool Optional(unsigned tag, Element *element)
    {
        Reader peek = *this;
        if (!peek.Next(element) || element->tag != tag)
            return false;
        *this = peek;
        return true;
    }

private:
    const unsigned char *at_;
    size_t left_;
};

bool SameBytes(const Element &element, const unsigned char *bytes, size_t length)
{
    return element.length == length && std::equal(bytes, bytes + length, element.content);
}

bool SameElement(const Element &a, const Element &b)
{
    return a.size == b.size && std::equal(a.start, a.start + a.size, b.start);
}

std::string DottedOid(const Element &oid)
{
    std::string text;
    uint64_t value = 0;
    for (size_t i = 0; i < oid.length; i++) {
        value = (value << 7) | (oid.content[i] & 0x7F);
        if (oid.content[i] & 0x80)
            continue;
        if (text.empty()) {
            unsigned first = value < 80 ? (unsigned)(value / 40) : 2;
            text = std::to_string(first) + "." + std::to_string(value - 40 * first);
        } else {
            text += "." + std::to_string(value);
        }
        value = 0;
    }
    return text;
}

// The attribute types that RFC 4514 and the usual tools name.
std::string AttributeName(const Element &oid)
{
    static const struct {
        const char *dotted, *name;
    } names[] = {
        { "2.5.4.3", "CN" },
        { "2.5.4.4", "SN" },
        { "2.5.4.5", "serialNumber" },
        { "2.5.4.6", "C" },
        { "2.5.4.7", "L" },
        { "2.5.4.8", "ST" },
        { "2.5.4.9", "street" },
        { "2.5.4.10", "O" },
        { "2.5.4.11", "OU" },
        { "2.5.4.12", "title" },
        { "2.5.4.42", "GN" },
        { "0.9.2342.19200300.100.1.25", "DC" },
        { "0.9.2342.19200300.100.1.1", "UID" },
        { "1.2.840.113549.1.9.1", "emailAddress" },
    };
    std::string dotted = DottedOid(oid);
    for (const auto &known : names) {
        if (dotted == known.dotted)
            return known.name;
    }
    return dotted;
}

// A string value as UTF-8: UTF-8, printable and IA5 strings as they are,
// teletex as Latin-1, BMP and universal strings from UTF-16 and UCS-4 (big
// endian). false for a value of another type.
bool ValueText(const Element &value, std::string *text)
{
    const unsigned char *bytes = value.content;
    size_t length = value.length;
    if (value.tag == TagUtf8 || value.tag == TagPrintable || value.tag == TagIa5) {
        text->assign((const char *)bytes, length);
        return true;
    }
    size_t width = value.tag == TagTeletex ? 1 : value.tag == TagBmp ? 2 : value.tag == TagUniversal ? 4 : 0;
    if (width == 0 || length % width != 0)
        return false;
    text->clear();
    for (size_t i = 0; i < length; i += width) {
        uint32_t code = 0;
        for (size_t k = 0; k < width; k++)
            code = (code << 8) | bytes[i + k];
        AppendUtf8(code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0xFFFD : code, text);
    }
    return true;
}

std::string HexPair(unsigned char byte)
{
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", byte);
    return pair;
}

// RFC 4514's escapes: the special characters behind a backslash, a leading '#'
// or blank and a trailing blank too, and control characters as hex pairs.
std::string EscapedValue(const std::string &value)
{
    std::string escaped;
    for (size_t i = 0; i < value.size(); i++) {
        unsigned char c = (unsigned char)value[i];
        bool special = c == '"' || c == '+' || c == ',' || c == ';' || c == '<' || c == '>' || c == '\\' ||
                       (i == 0 && (c == '#' || c == ' ')) || (i + 1 == value.size() && c == ' ');
        if (c < 0x20 || c == 0x7F)
            escaped += "\\" + HexPair(c);
        else if (special)
            escaped += std::string("\\") + (char)c;
        else
            escaped += (char)c;
    }
    return escaped;
}

// A Name as RFC 4514 writes it: the last RDN first, "," between RDNs, "+"
// between the values of one; a value of a type without text as '#' and its DER
// bytes in hex.
bool NameText(const Element &name, std::string *text)
{
    std::vector<std::string> rdns;
    Reader sequence(name);
    Element rdn;
    while (!sequence.AtEnd()) {
        if (!sequence.Expect(TagSet, &rdn))
            return false;
        std::string joined;
        Reader set(rdn);
        Element pair, type, value;
        while (!set.AtEnd()) {
            if (!set.Expect(TagSequence, &pair))
                return false;
            Reader fields(pair);
            if (!fields.Expect(TagOid, &type) || !fields.Next(&value))
                return false;
            std::string valueText;
            if (ValueText(value, &valueText)) {
                valueText = EscapedValue(valueText);
            } else {
                valueText = "#";
                for (size_t i = 0; i < value.size; i++)
                    valueText += HexPair(value.start[i]);
            }
            joined += (joined.empty() ? "" : "+") + AttributeName(type) + "=" + valueText;
        }
        rdns.push_back(joined);
    }
    text->clear();
    for (size_t i = rdns.size(); i-- > 0;)
        *text += rdns[i] + (i > 0 ? "," : "");
    return true;
}

// A certificate's serial number, issuer and subject.
struct Certificate {
    Element serial, issuer, subject;
};

bool ReadCertificate(const Element &certificate, Certificate *fields)
{
    Reader outer(certificate);
    Element tbs, skipped;
    if (!outer.Expect(TagSequence, &tbs))
        return false;
    Reader reader(tbs);
    reader.Optional(TagContext0, &skipped);  // the version
    return reader.Expect(TagInteger, &fields->serial) && reader.Expect(TagSequence, &skipped) &&
           reader.Expect(TagSequence, &fields->issuer) && reader.Expect(TagSequence, &skipped) &&
           reader.Expect(TagSequence, &fields->subject);
}

void ReadContentInfo(const Element &contentInfo, int depth, std::vector<Signer> *signers);

// The certificate that a SignerInfo names by its issuer and serial number.
void AddSigner(const Element &signerInfo, const std::vector<Certificate> &certificates, int depth,
               std::vector<Signer> *signers)
{
    Reader reader(signerInfo);
    Element version, issuerAndSerial, issuer, serial, skipped, attributes;
    if (!reader.Expect(TagInteger, &version) || !reader.Expect(TagSequence, &issuerAndSerial))
        return;
    Reader names(issuerAndSerial);
    if (!names.Expect(TagSequence, &issuer) || !names.Expect(TagInteger, &serial))
        return;
    for (const Certificate &certificate : certificates) {
        Signer signer;
        if (SameElement(certificate.issuer, issuer) && SameElement(certificate.serial, serial) &&
            NameText(certificate.subject, &signer.subject) && NameText(certificate.issuer, &signer.issuer)) {
            signers->push_back(signer);
            break;
        }
    }
    // The digest algorithm, the authenticated attributes, the signature's
    // algorithm and value; the nested signatures are unauthenticated attributes.
    if (!reader.Expect(TagSequence, &skipped))
        return;
    reader.Optional(TagContext0, &skipped);
    if (!reader.Expect(TagSequence, &skipped) || !reader.Next(&skipped) || !reader.Optional(TagContext1, &attributes))
        return;
    Reader list(attributes);
    Element attribute, type, values, nested;
    while (list.Expect(TagSequence, &attribute)) {
        Reader fields(attribute);
        if (!fields.Expect(TagOid, &type) || !fields.Expect(TagSet, &values) ||
            !SameBytes(type, NestedSignatureOid, sizeof NestedSignatureOid))
            continue;
        Reader each(values);
        while (each.Expect(TagSequence, &nested))
            ReadContentInfo(nested, depth + 1, signers);
    }
}

// A ContentInfo of signed data: its certificates, then its signers.
void ReadContentInfo(const Element &contentInfo, int depth, std::vector<Signer> *signers)
{
    if (depth > DeepestNesting)
        return;
    Reader outer(contentInfo);
    Element type, explicitContent, signedData, skipped, certificateSet, signerInfos;
    if (!outer.Expect(TagOid, &type) || !SameBytes(type, SignedDataOid, sizeof SignedDataOid) ||
        !outer.Expect(TagContext0, &explicitContent))
        return;
    Reader inner(explicitContent);
    if (!inner.Expect(TagSequence, &signedData))
        return;
    Reader reader(signedData);
    if (!reader.Expect(TagInteger, &skipped) || !reader.Expect(TagSet, &skipped) ||
        !reader.Expect(TagSequence, &skipped))
        return;
    std::vector<Certificate> certificates;
    if (reader.Optional(TagContext0, &certificateSet)) {
        Reader each(certificateSet);
        Element certificate;
        Certificate fields;
        while (each.Next(&certificate)) {
            if (certificate.tag == TagSequence && ReadCertificate(certificate, &fields))
                certificates.push_back(fields);
        }
    }
    reader.Optional(TagContext1, &skipped);  // the CRLs
    if (!reader.Expect(TagSet, &signerInfos))
        return;
    Reader each(signerInfos);
    Element signerInfo;
    while (each.Expect(TagSequence, &signerInfo))
        AddSigner(signerInfo, certificates, depth, signers);
}

}  // namespace

std::vector<Signer> TableSigners(const std::vector<unsigned char> &table)
{
    std::vector<Signer> signers;
    size_t at = 0;
    while (table.size() - at >= CERTIFICATE_HEADER_SIZE) {
        uint32_t length = GetLE32(&table[at]);
        if (length < CERTIFICATE_HEADER_SIZE || length > table.size() - at)
            break;
        if (GetLE16(&table[at + 4]) == CertificateRevision && GetLE16(&table[at + 6]) == CertificateTypeSignedData) {
            Reader entry(&table[at + CERTIFICATE_HEADER_SIZE], length - CERTIFICATE_HEADER_SIZE);
            Element contentInfo;
            if (entry.Expect(TagSequence, &contentInfo))
                ReadContentInfo(contentInfo, 0, &signers);
        }
        at += (length + SIGNATURE_ALIGNMENT - 1) / SIGNATURE_ALIGNMENT * SIGNATURE_ALIGNMENT;
        if (at > table.size())
            break;
    }
    return signers;
}

bool ReadCertificateTable(const std::string &path, const SignatureLayout &layout, std::vector<unsigned char> *table)
{
    table->clear();
    if (!layout.hasTable || layout.tableSize > LargestTable)
        return false;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    table->resize(layout.tableSize);
    bool read = std::fseek(file, (long)layout.tableOffset, SEEK_SET) == 0 &&
                std::fread(table->data(), 1, table->size(), file) == table->size();
    std::fclose(file);
    return read;
}

}  // namespace mksetup
