// The product's identity in the registry: the name of its Uninstall key, its
// version and its publisher (ProductKey, Version and Publisher of [Setup]), with
// defaults that make the same key from the same product name on every build.
#include "archive/install_records.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Only letters, digits and the punctuation given: a key or version that goes
// into command lines, file names and manifests unquoted.
std::string PlainWordProblem(const std::string &what, const std::string &value, const char *punctuation,
                             size_t widest)
{
    if (value.empty())
        return what + " is empty";
    if (value.size() > widest)
        return what + " is longer than " + std::to_string(widest) + " characters";
    for (char c : value)
        if (!IsAsciiLetterOrDigit(c) && std::string(punctuation).find(c) == std::string::npos)
            return what + " may hold only letters, digits and " + punctuation;
    return "";
}

}  // namespace

std::string IdentityProblem(const std::string &key, const std::string &value)
{
    if (key == "productkey")
        return PlainWordProblem("ProductKey", value, "._-{}", PRODUCT_KEY_CHARS - 1);
    if (key == "version")
        return PlainWordProblem("Version", value, ".-+_", PRODUCT_VERSION_CHARS - 1);
    if (value.empty())
        return "Publisher is empty";
    if (value.size() > PUBLISHER_CHARS - 1)
        return "Publisher is longer than " + std::to_string(PUBLISHER_CHARS - 1) + " characters";
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F)
            return "Publisher holds a control character";
    return "";
}

void SettleIdentity(Manifest *manifest)
{
    if (manifest->productKey.empty()) {
        for (char c : manifest->productName)
            if (IsAsciiLetterOrDigit(c) && manifest->productKey.size() < PRODUCT_KEY_CHARS - 1)
                manifest->productKey += c;
        if (manifest->productKey.empty())
            manifest->productKey = "Product";
    }
    if (manifest->version.empty())
        manifest->version = "1.0";
    if (manifest->publisher.empty())
        manifest->publisher = manifest->productName;
}

}  // namespace mksetup
