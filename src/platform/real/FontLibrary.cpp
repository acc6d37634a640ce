/*
 * Registers font files under the family name FreeType reads from each one, and resolves a face
 * name against those registrations first, then through fontconfig. The FreeType library is created
 * in the constructor and released in the destructor, so faces from openFace must go through
 * closeFace before then.
 */
#include "platform/real/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// Byte-by-byte, case-insensitive comparison, so "Arial" matches "ARIAL" but not "Arial ".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Asks fontconfig for its best file after config and default substitutions. `out` is written only
// when the match names a file, and a missing face index counts as 0.
bool fontconfigMatch(const std::string& face, FontFileRef& out) {
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // Freed before the match is checked, so both exits release it.
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    int index = 0;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

// A failed init leaves library_ null, which ready(), familyOf and openFace treat as unusable.
FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&library_) != 0)
        library_ = nullptr;
}

FontLibrary::~FontLibrary() {
    if (library_)
        FT_Done_FreeType(library_);
}

std::string FontLibrary::familyOf(const std::string& path) const {
    if (!library_)
        return {};
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), 0, &face) != 0)
        return {};
    std::string family = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    return family;
}

bool FontLibrary::addFile(const std::string& path) {
    std::string family = familyOf(path);
    if (family.empty())
        return false;
    // Duplicates are kept, so a path added twice is listed twice.
    registered_.push_back({path, family});
    return true;
}

bool FontLibrary::removeFile(const std::string& path) {
    auto it = std::find_if(registered_.begin(), registered_.end(),
                           [&](const Registered& r) { return r.path == path; });
    if (it == registered_.end())
        return false;
    // Only the earliest entry with this path goes.
    registered_.erase(it);
    return true;
}

bool FontLibrary::find(const std::string& face, FontFileRef& out) const {
    for (const Registered& r : registered_) {
        if (sameName(r.family, face)) {
            // Registered files always open face 0, unlike fontconfig matches, which carry their
            // collection index.
            out = FontFileRef{r.path, 0};
            return true;
        }
    }
    return fontconfigMatch(face, out);
}

FT_FaceRec_* FontLibrary::openFace(const FontFileRef& ref) const {
    if (!library_)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, ref.path.c_str(), ref.index, &face) != 0)
        return nullptr;
    return face;
}

void FontLibrary::closeFace(FT_FaceRec_* face) {
    if (face)
        FT_Done_Face(face);
}

}  // namespace platform
