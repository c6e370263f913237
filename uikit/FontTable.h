// The fonts a window declares with <Font id=...>, turned into pango font
// descriptions with the kit's fallback families appended, so text in any of
// the shipped scripts finds a glyph.
#pragma once

#include <pango/pango.h>

#include <map>
#include <memory>
#include <string>

namespace uikit {

struct FontSpec {
    std::string family = "Sans";
    int sizePx = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The families appended to every font so that fontconfig can fall back to a
// font holding Japanese, Chinese, Cyrillic and accented Latin glyphs.
extern const char* const kFallbackFamilies;

using FontDescription =
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

FontDescription makeFontDescription(const FontSpec& desc);

class FontTable {
  public:
    FontTable();

    void add(int id, const FontSpec& desc);
    void setDefault(int id) { defaultId_ = id; }
    bool contains(int id) const { return fonts_.count(id) != 0; }
    // The font of `id`; the default font for -1 or an unknown id.
    const FontSpec& style(int id) const;
    // Owned by the table; valid until the table changes.
    const PangoFontDescription* description(int id) const;

  private:
    struct Entry {
        FontSpec desc;
        FontDescription description;
    };
    std::map<int, Entry> fonts_;
    int defaultId_ = -1;
    Entry builtin_;
};

}  // namespace uikit
