/*
 * Finds font files by name and turns characters into advances and coverage bitmaps. The public
 * calls go through one FontLibrary, which owns the FreeType library, the open faces and the
 * caches. A name becomes a file, then a face, and is paired with a fallback face; a character then
 * picks one of the two. A FreeType face has one current size at a time and is shared between
 * names, so setSize has to run before a glyph is loaded or a metric read. Results are cached by
 * face, rounded size and glyph index, so repeated text costs lookups rather than rendering.
 */
#include "CCFreeTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "CCCommon.h"
#include "CCFileUtils.h"

NS_CC_BEGIN

namespace {

// Empty until setPathResolver is called; fileFor then asks the file utilities instead.
std::function<std::string(const std::string&)> s_pathResolver;

// Accepts an existing regular file, so a folder named like a font is refused. Permission to read
// is not tested here; openFace deals with a file that will not open.
bool isReadableFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool endsWithFontExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return ext == "ttf" || ext == "ttc" || ext == "otf";
}

// The family part of a font name: last path component, extension removed.
std::string familyOf(const std::string& name, bool& bold) {
    // "fonts/Marker Felt.ttf" becomes "Marker Felt", and "Helvetica-Bold" becomes "Helvetica" with
    // bold set.
    std::string stem = name;
    size_t slash = stem.find_last_of("/\\");
    if (slash != std::string::npos) {
        stem = stem.substr(slash + 1);
    }
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        stem = stem.substr(0, dot);
    }
    bold = false;
    for (const char* suffix : {"-Bold", " Bold", "-bold", " bold"}) {
        // The name is cut where the suffix starts, so what follows goes too: "Arial-BoldMT" gives
        // "Arial". A suffix at position 0 is ignored, since cutting there would leave no family.
        size_t at = stem.find(suffix);
        if (at != std::string::npos && at > 0) {
            stem = stem.substr(0, at);
            bold = true;
            break;
        }
    }
    return stem;
}

}  // namespace

// The faces are borrowed from FontLibrary, and several names may share one. The struct stands
// outside the unnamed namespace because the header declares it as the target of Font.
struct CCFontFaces {
    FT_Face primary = nullptr;
    FT_Face fallback = nullptr;
};

namespace {

class FontLibrary {
public:
    typedef CCFontFaces Fonts;

    static FontLibrary& instance() {
        // Built on first use and destroyed at exit, so FreeType and fontconfig start when a font
        // is first asked for.
        static FontLibrary library;
        return library;
    }

    bool ready() const { return m_library != nullptr; }

    const Fonts& fontsFor(const std::string& asked) {
        static const std::string kDefault;
        // Both choices are existing strings, so name refers to one of them without a copy.
        // Comparing addresses below then tells whether the default replaced the name asked for.
        const std::string& name =
            asked.size() > CCFreeTypeFont::kMaxFontNameBytes ? kDefault : asked;
        if (&name != &asked && m_refusedNames.insert(std::hash<std::string>()(asked)).second) {
            CCLog("font name of %zu bytes is too long; the default font is used", asked.size());
        }
        auto found = m_byName.find(name);
        if (found != m_byName.end()) {
            return found->second;
        }
        Fonts fonts;
        fonts.primary = openFace(fileFor(name));
        // openFace returns the same pointer for the same file. When the fallback is the primary
        // itself it is dropped, as searching one face twice finds nothing new.
        FT_Face cjk = openFace(matchPattern("", false, "zh-cn"));
        fonts.fallback = cjk != fonts.primary ? cjk : nullptr;
        // Promoting the fallback keeps a simple rule: a null primary means there is no face at
        // all. find and faceFor rely on it.
        if (!fonts.primary) {
            fonts.primary = fonts.fallback;
            fonts.fallback = nullptr;
        }
        if (!fonts.primary) {
            CCLog("no font found for '%s'", name.c_str());
        }
        // A failed lookup is stored too, so it is not repeated. Entries of a std::map do not move
        // on insertion, which is why find can hand out the address of one.
        return m_byName.emplace(name, fonts).first->second;
    }

    std::string fileFor(const std::string& name) {
        if (endsWithFontExtension(name)) {
            // A resolver replaces the file utilities' search; it does not add to it.
            std::string path =
                s_pathResolver ? s_pathResolver(name)
                               : CCFileUtils::sharedFileUtils()->fullPathForFilename(name.c_str());
            if (isReadableFile(path)) {
                return path;
            }
            // The name may already be a usable path, either absolute or relative to the working
            // directory.
            if (isReadableFile(name)) {
                return name;
            }
        }
        bool bold = false;
        std::string family = familyOf(name, bold);
        return matchPattern(family, bold, nullptr);
    }

    // Sets the face to the size (26.6 fixed point cached) and returns false on failure.
    bool setSize(FT_Face face, float fontSize) {
        // 26.6 fixed point counts 64ths: 12.5 becomes 800. Sizes under 1 are raised to 1, that is
        // 64.
        FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(std::max(fontSize, 1.0f) * 64));
        auto current = m_sizes.find(face);
        if (current != m_sizes.end() && current->second == size) {
            return true;
        }
        // At 72 dots per inch one point is one pixel. The width of 0 means the same as the height.
        if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) {
            return false;
        }
        m_sizes[face] = size;
        return true;
    }

    // The face that has the character (primary first), at the size.
    FT_Face faceFor(const Fonts& fonts, uint32_t codepoint, FT_UInt& glyph) {
        glyph = 0;
        if (!fonts.primary) {
            return nullptr;
        }
        // Index 0 is FreeType's answer for a character the face lacks. If the fallback lacks it
        // too, the primary is returned with glyph 0 and its own missing-character shape is used.
        glyph = FT_Get_Char_Index(fonts.primary, codepoint);
        if (glyph == 0 && fonts.fallback) {
            FT_UInt other = FT_Get_Char_Index(fonts.fallback, codepoint);
            if (other != 0) {
                glyph = other;
                return fonts.fallback;
            }
        }
        return fonts.primary;
    }

    float advance(const Fonts& fonts, float fontSize, uint32_t codepoint) {
        if (codepoint == '\n' || codepoint == '\r') {
            return 0;
        }
        FT_UInt glyph = 0;
        FT_Face face = faceFor(fonts, codepoint, glyph);
        if (!face || !setSize(face, fontSize)) {
            return 0;
        }
        // setSize has just recorded this size. Since it is rounded, 12 and 12.001 both give 768
        // and share an entry.
        AdvanceKey key{face, m_sizes[face], glyph};
        auto cached = m_advances.find(key);
        if (cached != m_advances.end()) {
            return cached->second;
        }
        float value = 0;
        // A glyph that will not load keeps the advance 0, and that is cached as well. Otherwise
        // FreeType's 64ths are converted: 640 becomes 10.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) {
            value = face->glyph->advance.x / 64.0f;
        }
        m_advances.emplace(key, value);
        return value;
    }

    bool metrics(const Fonts& fonts, float fontSize, float& height, float& ascent) {
        // Line metrics come from the primary face alone, so a character from the fallback does not
        // change the line height. Without a usable face they are estimated: size 20 gives height
        // 20 and ascent 16.
        if (!fonts.primary || !setSize(fonts.primary, fontSize)) {
            height = fontSize;
            ascent = fontSize * 0.8f;
            return false;
        }
        height = fonts.primary->size->metrics.height / 64.0f;
        ascent = fonts.primary->size->metrics.ascender / 64.0f;
        return true;
    }

    // True means a face was found and sized, not that there are pixels: a space has an advance but
    // an empty bitmap.
    bool render(const Fonts& fonts, float fontSize, uint32_t codepoint, float strokeSize,
                CCGlyphBitmap& out) {
        out = CCGlyphBitmap();
        FT_UInt glyph = 0;
        FT_Face face = faceFor(fonts, codepoint, glyph);
        if (!face || !setSize(face, fontSize)) {
            return false;
        }
        // The stroke width is part of the key, so the filled and outlined forms of a glyph are
        // kept apart. Negative widths count as 0.
        GlyphKey key{face, m_sizes[face], glyph,
                     static_cast<long>(std::lround(std::max(strokeSize, 0.0f) * 64))};
        auto cached = m_glyphs.find(key);
        if (cached != m_glyphs.end()) {
            out = cached->second;
            return true;
        }
        rasterise(face, glyph, strokeSize, out);
        // Callers receive copies of the bitmaps, so emptying the map takes nothing away from them.
        if (m_glyphs.size() >= kMaxCachedGlyphs) {
            m_glyphs.clear();  // a simple bound: texts rarely need this many at once
        }
        m_glyphs.emplace(key, out);
        return true;
    }

    void rasterise(FT_Face face, FT_UInt glyph, float strokeSize, CCGlyphBitmap& out) {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) {
            return;  // an unloadable glyph draws as nothing
        }
        // Taken before stroking, so outlined text is spaced like filled text.
        out.advance = face->glyph->advance.x / 64.0f;
        FT_Glyph image = nullptr;
        // This makes a copy of its own, because the face's glyph slot is overwritten by the next
        // load and the stroker needs an outline it can replace.
        if (FT_Get_Glyph(face->glyph, &image) != 0) {
            return;
        }
        if (strokeSize > 0 && image->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(m_library, &stroker) == 0) {
                FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeSize * 64),
                               FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
                // The 0 selects the outer border and the 1 frees the unstroked glyph as image is
                // replaced. If no stroker could be made, the filled glyph is rendered.
                FT_Glyph_StrokeBorder(&image, stroker, 0, 1);
                FT_Stroker_Done(stroker);
            }
        }
        // On success image is replaced by its bitmap form and the old one is freed. On failure it
        // stays as it was, so the FT_Done_Glyph below frees the right object either way.
        if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
            const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                out.width = static_cast<int>(bitmap.width);
                out.rows = static_cast<int>(bitmap.rows);
                out.left = bitmapGlyph->left;
                out.top = bitmapGlyph->top;
                out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
                for (int y = 0; y < out.rows; ++y) {
                    // FreeType's rows may be padded, with a pitch larger than the width. They are
                    // copied one by one so that coverage is packed at exactly width bytes a row.
                    const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
                    std::copy(row, row + out.width,
                              out.coverage.begin() + static_cast<long>(y) * out.width);
                }
            }
        }
        FT_Done_Glyph(image);
    }

private:
    struct AdvanceKey {
        FT_Face face;
        FT_F26Dot6 size;
        FT_UInt glyph;
        bool operator==(const AdvanceKey& o) const {
            return face == o.face && size == o.size && glyph == o.glyph;
        }
    };
    // Uses the same fields as the key's ==, so equal keys hash alike. A field added to one has to
    // be added to the other.
    struct AdvanceHash {
        size_t operator()(const AdvanceKey& k) const {
            return std::hash<void*>()(k.face) ^ (std::hash<long>()(k.size) * 31) ^
                   (std::hash<unsigned>()(k.glyph) * 131);
        }
    };

    struct GlyphKey {
        FT_Face face;
        FT_F26Dot6 size;
        FT_UInt glyph;
        long stroke;  // 26.6
        bool operator==(const GlyphKey& o) const {
            return face == o.face && size == o.size && glyph == o.glyph && stroke == o.stroke;
        }
    };
    struct GlyphHash {
        size_t operator()(const GlyphKey& k) const {
            return std::hash<void*>()(k.face) ^ (std::hash<long>()(k.size) * 31) ^
                   (std::hash<unsigned>()(k.glyph) * 131) ^ (std::hash<long>()(k.stroke) * 7);
        }
    };
    static const size_t kMaxCachedGlyphs = 4096;

    FontLibrary() {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            CCLog("FreeType could not start");
        }
        FcInit();
    }

    ~FontLibrary() {
        // Faces go before the library: FT_Done_FreeType also destroys the faces still open, and
        // closing them afterwards would free them twice.
        for (auto& face : m_faces) {
            FT_Done_Face(face.second);
        }
        if (m_library) {
            FT_Done_FreeType(m_library);
        }
        FcFini();
    }

    // The best file fontconfig has for the family (or any font for the language).
    std::string matchPattern(const std::string& family, bool bold, const char* lang) {
        // Bold "Arial" gives the key "Arial|b|", and the fallback request gives "|r|zh-cn".
        std::string key = family + (bold ? "|b|" : "|r|") + (lang ? lang : "");
        auto cached = m_matches.find(key);
        if (cached != m_matches.end()) {
            return cached->second;
        }
        std::string file;
        FcPattern* pattern = FcPatternCreate();
        if (pattern) {
            if (!family.empty()) {
                FcPatternAddString(pattern, FC_FAMILY,
                                   reinterpret_cast<const FcChar8*>(family.c_str()));
            }
            if (lang) {
                FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
            }
            if (bold) {
                FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
            }
            // fontconfig expects both substitutions before a match: the first applies the user's
            // rules, the second fills in what is still unset.
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            // This is the nearest match rather than an exact one, so a family that is not
            // installed can still yield a file.
            FcPattern* match = FcFontMatch(nullptr, pattern, &result);
            if (match) {
                FcChar8* path = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                    // The path belongs to match, so it is copied before match is destroyed.
                    file = reinterpret_cast<const char*>(path);
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        m_matches[key] = file;
        return file;
    }

    FT_Face openFace(const std::string& path) {
        if (!m_library || path.empty()) {
            return nullptr;
        }
        auto found = m_faces.find(path);
        if (found != m_faces.end()) {
            return found->second;
        }
        FT_Face face = nullptr;
        // Index 0 opens the first face when the file is a collection.
        if (FT_New_Face(m_library, path.c_str(), 0, &face) != 0 || !face) {
            CCLog("cannot open font file %s", path.c_str());
            face = nullptr;
        } else if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        if (face) {
            m_faces[path] = face;
        }
        return face;
    }

    FT_Library m_library = nullptr;
    std::map<std::string, FT_Face> m_faces;        // by file
    std::map<std::string, Fonts> m_byName;         // by font name as asked
    std::unordered_set<size_t> m_refusedNames;     // over-long names logged once each
    std::map<std::string, std::string> m_matches;  // fontconfig answers
    // The size each face is set to now. It has to change together with FT_Set_Char_Size, or
    // setSize would skip a call that is needed.
    std::map<FT_Face, FT_F26Dot6> m_sizes;
    std::unordered_map<AdvanceKey, float, AdvanceHash> m_advances;
    std::unordered_map<GlyphKey, CCGlyphBitmap, GlyphHash> m_glyphs;
};

}  // namespace

// Affects names looked up afterwards; those already cached keep their faces.
void CCFreeTypeFont::setPathResolver(std::function<std::string(const std::string&)> resolver) {
    s_pathResolver = std::move(resolver);
}

CCFreeTypeFont::Font CCFreeTypeFont::find(const std::string& fontName) {
    const CCFontFaces& fonts = FontLibrary::instance().fontsFor(fontName);
    return fonts.primary ? &fonts : nullptr;
}

// Without a font the metrics are those of the size and nothing advances or draws.
static const CCFontFaces kNoFonts;

float CCFreeTypeFont::lineHeight(Font font, float fontSize) {
    float height = 0, ascent = 0;
    FontLibrary::instance().metrics(font ? *font : kNoFonts, fontSize, height, ascent);
    return height;
}

float CCFreeTypeFont::ascent(Font font, float fontSize) {
    float height = 0, ascent = 0;
    FontLibrary::instance().metrics(font ? *font : kNoFonts, fontSize, height, ascent);
    return ascent;
}

float CCFreeTypeFont::advance(Font font, float fontSize, uint32_t codepoint) {
    return font ? FontLibrary::instance().advance(*font, fontSize, codepoint) : 0;
}

bool CCFreeTypeFont::renderGlyph(Font font, float fontSize, uint32_t codepoint, float strokeSize,
                                 CCGlyphBitmap& out) {
    // Cleared here too, because a null font ends the expression below before render is reached.
    out = CCGlyphBitmap();
    return font && FontLibrary::instance().render(*font, fontSize, codepoint, strokeSize, out);
}

// The overloads by name repeat the lookup on every call. For a run of characters, call find once
// and pass the Font.
float CCFreeTypeFont::lineHeight(const std::string& fontName, float fontSize) {
    return lineHeight(find(fontName), fontSize);
}

float CCFreeTypeFont::ascent(const std::string& fontName, float fontSize) {
    return ascent(find(fontName), fontSize);
}

float CCFreeTypeFont::advance(const std::string& fontName, float fontSize, uint32_t codepoint) {
    return advance(find(fontName), fontSize, codepoint);
}

bool CCFreeTypeFont::renderGlyph(const std::string& fontName, float fontSize, uint32_t codepoint,
                                 float strokeSize, CCGlyphBitmap& out) {
    return renderGlyph(find(fontName), fontSize, codepoint, strokeSize, out);
}

std::string CCFreeTypeFont::fontFileFor(const std::string& fontName) {
    return FontLibrary::instance().fileFor(fontName);
}

NS_CC_END
