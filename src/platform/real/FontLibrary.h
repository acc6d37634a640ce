#pragma once
// Font files and faces: FreeType for reading fonts, fontconfig for faces nobody registered.
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace platform {

struct FontFileRef {
    std::string path;
    int index = 0;  // face within a collection file
};

class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool ready() const { return library_ != nullptr; }

    // Registers a font file under its family name. Registering a file twice needs two removals,
    // as with the classic font registration. False when FreeType cannot read the file.
    bool addFile(const std::string& path);
    bool removeFile(const std::string& path);

    // The registered file whose family matches `face` (letter case ignored; the earliest
    // registration wins), else fontconfig's best match for the face. False when neither gives a file.
    bool find(const std::string& face, FontFileRef& out) const;

    // Opens a face for drawing; nullptr on failure. The face belongs to this library: close it
    // with closeFace before the library goes.
    FT_FaceRec_* openFace(const FontFileRef& ref) const;
    static void closeFace(FT_FaceRec_* face);

    // Family name stored in a font file, empty when it cannot be read.
    std::string familyOf(const std::string& path) const;

  private:
    struct Registered {
        std::string path;
        std::string family;
    };
    FT_LibraryRec_* library_ = nullptr;
    std::vector<Registered> registered_;
};

}  // namespace platform
