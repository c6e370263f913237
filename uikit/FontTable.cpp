#include "uikit/FontTable.h"

namespace uikit {

const char* const kFallbackFamilies =
    "Noto Sans,DejaVu Sans,Noto Sans CJK JP,Noto Sans CJK SC,Noto Sans CJK TC,Sans";

FontDescription makeFontDescription(const FontSpec& spec) {
    FontDescription d(pango_font_description_new(), &pango_font_description_free);
    const std::string families = spec.family.empty() ? std::string(kFallbackFamilies)
                                                     : spec.family + "," + kFallbackFamilies;
    pango_font_description_set_family(d.get(), families.c_str());
    pango_font_description_set_absolute_size(d.get(), spec.sizePx * PANGO_SCALE);
    pango_font_description_set_weight(d.get(), spec.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(),
                                     spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

FontTable::FontTable() : builtin_{FontSpec{}, makeFontDescription(FontSpec{})} {}

void FontTable::add(int id, const FontSpec& spec) {
    fonts_.erase(id);
    fonts_.emplace(id, Entry{spec, makeFontDescription(spec)});
}

const FontSpec& FontTable::spec(int id) const {
    auto it = fonts_.find(id);
    if (it == fonts_.end())
        it = fonts_.find(defaultId_);
    return it == fonts_.end() ? builtin_.spec : it->second.spec;
}

const PangoFontDescription* FontTable::description(int id) const {
    auto it = fonts_.find(id);
    if (it == fonts_.end())
        it = fonts_.find(defaultId_);
    return it == fonts_.end() ? builtin_.description.get() : it->second.description.get();
}

}  // namespace uikit
