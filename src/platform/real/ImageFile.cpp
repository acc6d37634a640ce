#include "platform/real/ImageFile.h"

// The decoder is compiled here with only the two formats the game reads, so no other decoder
// can claim a file and the fuzzer sees every line of the one that runs.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cstring>

#include "platform/SafeFile.h"

namespace platform {

namespace {

std::uint32_t le16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8u);
}
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8u) | (p[2] << 16u) | (static_cast<std::uint32_t>(p[3]) << 24u);
}

// What the header promises, checked before a pixel is decoded.
struct Header {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t pixelBytesNeeded = 0;  // the least the file must hold after its headers
    std::uint64_t pixelBytesPresent = 0;
    // An uncompressed BMP of 1, 4 or 8 bits: its colours come from the palette.
    bool paletted = false;
    std::uint32_t bitsPerPixel = 0;
    std::uint64_t pixelOffset = 0;
    std::uint64_t paletteOffset = 0;
    std::uint64_t paletteEntries = 0;  // the entries the file holds, at most 2^bitsPerPixel
    std::uint32_t paletteEntryBytes = 4;
    bool topFirst = false;
};

// False, with `why` set, for a file that is neither a BMP nor a TGA the decoder could take.
bool readHeader(const std::string& bytes, Header& h, std::string& why) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint64_t size = bytes.size();
    if (size >= 26 && p[0] == 'B' && p[1] == 'M') {
        const std::uint64_t offset = le32(p + 10);
        const std::uint32_t info = le32(p + 14);
        std::uint32_t bpp = 0;
        std::uint32_t compression = 0;
        if (info == 12) {  // the old OS/2 header: 16-bit sizes
            h.width = le16(p + 18);
            h.height = le16(p + 20);
            bpp = le16(p + 24);
        } else if (size >= 34) {
            const auto w = static_cast<std::int32_t>(le32(p + 18));
            const auto hh = static_cast<std::int32_t>(le32(p + 22));  // negative: rows top first
            h.width = w < 0 ? 0 : static_cast<std::uint64_t>(w);
            h.height = hh < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(hh)) : hh;
            bpp = le16(p + 28);
            compression = le32(p + 30);
            // The decoder reads this field as signed and takes every negative value for
            // uncompressed, so such a file is judged, and its palette completed, as the
            // uncompressed one it decodes as; otherwise it would skip the palette rebuild.
            if (static_cast<std::int32_t>(compression) < 0)
                compression = 0;
        } else {
            why = "a BMP header cut short";
            return false;
        }
        // Uncompressed rows (plain or with bit fields) are padded to four bytes. Run-length
        // compressed bitmaps are not read at all; the decoder refuses them.
        if (compression == 0 || compression == 3) {
            h.pixelBytesNeeded = (h.width * bpp + 31) / 32 * 4 * h.height;
            h.pixelBytesPresent = offset < size ? size - offset : 0;
        }
        if (compression == 0 && (bpp == 1 || bpp == 4 || bpp == 8)) {
            h.paletted = true;
            h.bitsPerPixel = bpp;
            h.pixelOffset = offset;
            h.paletteOffset = 14 + std::uint64_t{info};
            h.paletteEntryBytes = info == 12 ? 3 : 4;
            h.topFirst = info != 12 && static_cast<std::int32_t>(le32(p + 22)) < 0;
            // The palette fills the room between the headers and the pixels.
            const std::uint64_t end = std::min(offset, size);
            const std::uint64_t room = end > h.paletteOffset ? end - h.paletteOffset : 0;
            h.paletteEntries = std::min<std::uint64_t>(room / h.paletteEntryBytes, 1u << bpp);
        }
        return true;
    }
    if (size >= 18) {
        const std::uint32_t type = p[2];
        const std::uint32_t mapType = p[1];
        const std::uint32_t bpp = p[16];
        const bool known = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        if (known && mapType <= 1 && (bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32)) {
            h.width = le16(p + 12);
            h.height = le16(p + 14);
            const std::uint64_t mapBytes = mapType ? le16(p + 5) * ((p[7] + 7u) / 8u) : 0;
            const std::uint64_t headers = 18 + p[0] + mapBytes;
            const std::uint64_t pixelBytes = (bpp + 7) / 8;
            const std::uint64_t pixels = h.width * h.height;
            // A run-length packet (a count byte and one pixel) stands for at most 128 pixels.
            h.pixelBytesNeeded = type >= 9 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
            h.pixelBytesPresent = headers < size ? size - headers : 0;
            return true;
        }
    }
    why = "not a BMP or TGA image";
    return false;
}

// stb_image pads a file that ends early with zeros; the reader notes when the decoder asked for
// bytes past the end, so a cut-off file fails instead of loading partly black. The file is in
// memory, so each call is a copy and a comparison, however often the decoder calls.
struct Reader {
    const std::string* bytes = nullptr;
    std::size_t pos = 0;
    bool ranOut = false;

    static int read(void* user, char* data, int size) {
        auto* r = static_cast<Reader*>(user);
        const std::size_t left = r->bytes->size() - r->pos;
        const std::size_t n = std::min(left, static_cast<std::size_t>(std::max(size, 0)));
        if (n == 0 && size > 0)
            r->ranOut = true;
        std::memcpy(data, r->bytes->data() + r->pos, n);
        r->pos += n;
        return static_cast<int>(n);
    }
    static void skip(void* user, int n) {
        auto* r = static_cast<Reader*>(user);
        const std::size_t left = r->bytes->size() - r->pos;
        if (n > 0 && static_cast<std::size_t>(n) > left)
            r->ranOut = true;
        if (n > 0)
            r->pos += std::min(left, static_cast<std::size_t>(n));
    }
    static int eof(void* user) {
        auto* r = static_cast<Reader*>(user);
        return r->pos >= r->bytes->size() ? 1 : 0;
    }
};

void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The same paletted bitmap with a palette of every colour its pixels can name: the entries the
// file holds, then black. The decoder looks colours up in a table holding only what the file
// brought, so an index past it would read whatever was in memory (a different picture on every
// load), and it miscounts the palette of the old 12-byte header. Rows are copied as they are.
std::string withFullPalette(const std::string& bytes, const Header& h) {
    const std::uint32_t entries = 1u << h.bitsPerPixel;
    const std::uint32_t offset = 54 + 4 * entries;
    const auto pixelBytes = static_cast<std::uint32_t>(h.pixelBytesNeeded);
    std::string out = "BM";
    out.reserve(offset + pixelBytes);
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(h.width));
    const auto height = static_cast<std::int32_t>(h.height);
    put32(out, static_cast<std::uint32_t>(h.topFirst ? -height : height));
    put16(out, 1);
    put16(out, h.bitsPerPixel);
    for (std::uint32_t field : {0u, pixelBytes, 2835u, 2835u, entries, 0u})
        put32(out, field);
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = p + h.paletteOffset + i * h.paletteEntryBytes;
        const bool held = i < h.paletteEntries;
        for (int c = 0; c < 3; ++c)
            out.push_back(static_cast<char>(held ? entry[c] : 0));
        out.push_back(0);
    }
    if (pixelBytes > 0)  // present: checked against the file's size before
        out.append(bytes, h.pixelOffset, pixelBytes);
    return out;
}

bool fail(std::string* error, const std::string& path, const std::string& why) {
    if (error)
        *error = path + ": " + why;
    return false;
}

}  // namespace

bool readImageFile(const std::string& path, std::uint32_t colourKey, ImageData& out, std::string* error,
                   int maxSide) {
    std::string bytes;
    switch (readRegularFile(path, kMaxImageFileBytes, bytes)) {
        case ReadResult::Ok:
            break;
        case ReadResult::TooLarge:
            return fail(error, path, "larger than any image the game reads (64 MiB)");
        case ReadResult::CannotOpen:
            return fail(error, path, "cannot be opened as a file");
        case ReadResult::ReadError:
            return fail(error, path, "read error");
    }
    Header header;
    std::string why;
    if (!readHeader(bytes, header, why))
        return fail(error, path, why);
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    if (header.pixelBytesNeeded > header.pixelBytesPresent) {
        return fail(error, path,
                    size + " pixels need at least " + std::to_string(header.pixelBytesNeeded) +
                        " bytes but the file holds " + std::to_string(header.pixelBytesPresent));
    }
    const auto limit = static_cast<std::uint64_t>(std::max(maxSide, 0));
    if (header.width > limit || header.height > limit)
        return fail(error, path,
                    size + " is larger than the largest texture (" + std::to_string(limit) + ")");

    if (header.paletted)
        bytes = withFullPalette(bytes, header);

    Reader reader;
    reader.bytes = &bytes;
    const stbi_io_callbacks io = {&Reader::read, &Reader::skip, &Reader::eof};
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* rgba = stbi_load_from_callbacks(&io, &reader, &w, &h, &channels, 4);
    if (!rgba)
        return fail(error, path, std::string("cannot be decoded (") + stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || reader.ranOut) {
        stbi_image_free(rgba);
        return fail(error, path, "ends early");
    }
    ImageData image;
    image.width = w;
    image.height = h;
    std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    image.argb.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const stbi_uc* p = rgba + i * 4;
        std::uint32_t c = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                          (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
        image.argb[i] = (colourKey != 0 && c == colourKey) ? 0u : c;
    }
    stbi_image_free(rgba);
    out = std::move(image);
    return true;
}

}  // namespace platform
