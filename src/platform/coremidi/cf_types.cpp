// The CoreFoundation string and data stand-in of the CoreMIDI-shaped layer.
#include "coremidi_internal.h" // beside this file: private to tv_coremidi

#include <algorithm>
#include <cstring>

namespace coremidi::detail {

// Validates UTF-8 and counts its UTF-16 code units; -1 when not valid.
CFIndex utf16LengthOf(const std::string& s)
{
    // The lead byte gives the sequence length and the top bits; each continuation byte adds six
    // more. E2 82 AC becomes 0x2, 0x82, then 0x20AC: three bytes, one unit. Empty text counts 0.
    CFIndex units = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        int extra = 0;
        std::uint32_t cp = 0;
        // C0 and C1 are refused because they could only begin overlong forms, F5 and up because
        // they would pass 0x10FFFF.
        if (c < 0x80) { cp = c; }
        else if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return -1;
        // Checked before p[k] is read: with extra at 2, three bytes must remain, counting the lead
        // byte.
        if (end - p <= extra) return -1;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Catches what the lead byte cannot show. E0 80 80 decodes to 0, below 0x800, so it is an
        // overlong form and fails.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return -1;
        // F0 9F 98 80 is 0x1F600, which takes a surrogate pair and counts 2.
        units += cp >= 0x10000 ? 2 : 1;
        p += extra + 1;
    }
    return units;
}

CFStringObject* newString(std::string utf8)
{
    // The count is stored beside the text, so utf8 must not change later without a recount.
    const CFIndex n = utf16LengthOf(utf8);
    if (n < 0) return nullptr;
    auto* s = new CFStringObject{{CFKind::String, false, {1}}, std::move(utf8), n};
    return s;
}

// The kind can be read through either reference type because the header is the first member of
// both structs.
const CFStringObject* asString(CFStringRef s) { return s && s->h.kind == CFKind::String ? s : nullptr; }
const CFDataObject* asData(CFDataRef d) { return d && d->h.kind == CFKind::Data ? d : nullptr; }
std::string textOf(CFStringRef s) { return asString(s) ? s->utf8 : std::string(); }

CFStringObject* constantString(const char* text)
{
    auto* s = newString(text);
    s->h.immortal = true;
    return s;
}

} // namespace coremidi::detail

using namespace coremidi::detail;

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    if (!cStr) return nullptr;
    std::string text(cStr);
    // ASCII text is already valid UTF-8, so it is stored unconverted once bytes from 0x80 up are
    // ruled out.
    if (encoding == kCFStringEncodingASCII) {
        if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return nullptr;
    } else if (encoding != kCFStringEncodingUTF8) {
        return nullptr;
    }
    return newString(std::move(text));
}

CFIndex CFStringGetLength(CFStringRef s) { return asString(s) ? s->utf16Length : 0; }

// Leaves out the terminating zero: length 4 in UTF-8 gives 12, so CFStringGetCString needs a
// buffer of 13.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (length < 0) return 0;
    if (encoding == kCFStringEncodingUTF8) return length * 3; // three bytes per UTF-16 unit at most
    if (encoding == kCFStringEncodingASCII) return length;
    return 0;
}

Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    const CFStringObject* str = asString(s);
    if (!str || !buffer || bufferSize <= 0) return false;
    if (encoding == kCFStringEncodingASCII) {
        if (std::any_of(str->utf8.begin(), str->utf8.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return false;
    } else if (encoding != kCFStringEncodingUTF8) {
        return false;
    }
    // The zero counts too: "abc" needs a bufferSize of 4. On failure the buffer is left untouched.
    if (static_cast<CFIndex>(str->utf8.size()) + 1 > bufferSize) return false;
    std::memcpy(buffer, str->utf8.data(), str->utf8.size());
    buffer[str->utf8.size()] = '\0';
    return true;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    if (length < 0 || (length > 0 && !bytes)) return nullptr;
    return new CFDataObject{{CFKind::Data, false, {1}}, std::vector<UInt8>(bytes, bytes + length)};
}

CFIndex CFDataGetLength(CFDataRef d) { return asData(d) ? static_cast<CFIndex>(d->bytes.size()) : 0; }

void CFDataGetBytes(CFDataRef d, CFRange range, UInt8* buffer)
{
    const CFDataObject* data = asData(d);
    if (!data || !buffer || range.location < 0 || range.length <= 0) return;
    const auto size = static_cast<CFIndex>(data->bytes.size());
    if (range.location >= size) return;
    // Clips to the end: 10 bytes, location 8 and length 5 copy 2. Subtracting avoids overflow in
    // location + length.
    const CFIndex n = std::min(range.length, size - range.location);
    std::memcpy(buffer, data->bytes.data() + range.location, static_cast<std::size_t>(n));
}

CFTypeRef CFRetain(CFTypeRef cf)
{
    if (!cf) return cf;
    auto* h = const_cast<CFHeader*>(static_cast<const CFHeader*>(cf));
    // Relaxed order is enough, since the caller must already hold a reference that keeps the
    // object alive.
    if (!h->immortal) h->refs.fetch_add(1, std::memory_order_relaxed);
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    if (!cf) return;
    auto* h = const_cast<CFHeader*>(static_cast<const CFHeader*>(cf));
    if (h->immortal) return;
    // fetch_sub returns the old count, so 1 means this was the last reference. Its ordering makes
    // other threads' earlier use of the object complete before the delete.
    if (h->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The header must be cast back to its full type, or the string or vector inside would not be
    // destroyed.
    if (h->kind == CFKind::String) delete reinterpret_cast<CFStringObject*>(h);
    else delete reinterpret_cast<CFDataObject*>(h);
}
