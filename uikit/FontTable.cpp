#include "uikit/FontTable.h"

// Fontconfig, pango, cairo, GLib and GTK keep process-wide caches that they
// never free (by design); a leak-checking build of anything that draws text
// should not report them. Defined here because every window links this file.
// Pango loads fonts on a helper thread of its own, inside fontconfig, which
// a thread-checking build does not instrument; its reports there are not ours.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libfontconfig.so\n"
           "race:libfontconfig.so\n"
           "race:libpangoft2-1.0.so\n";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libcairo.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libgdk_pixbuf-2.0.so\n"
           "leak:libatk-1.0.so\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libX11.so\n"
           "leak:libdbus-1.so\n";
}

namespace uikit {

const char* const kFallbackFamilies =
    "Noto Sans,DejaVu Sans,Noto Sans CJK JP,Noto Sans CJK SC,Noto Sans CJK TC,Sans";

FontDescription makeFontDescription(const FontSpec& desc) {
    FontDescription d(pango_font_description_new(), &pango_font_description_free);
    const std::string families = desc.family.empty() ? std::string(kFallbackFamilies)
                                                     : desc.family + "," + kFallbackFamilies;
    pango_font_description_set_family(d.get(), families.c_str());
    pango_font_description_set_absolute_size(d.get(), desc.sizePx * PANGO_SCALE);
    pango_font_description_set_weight(d.get(), desc.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(),
                                     desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

FontTable::FontTable() : builtin_{FontSpec{}, makeFontDescription(FontSpec{})} {}

void FontTable::add(int id, const FontSpec& desc) {
    fonts_.erase(id);
    fonts_.emplace(id, Entry{desc, makeFontDescription(desc)});
}

const FontSpec& FontTable::style(int id) const {
    auto it = fonts_.find(id);
    if (it == fonts_.end())
        it = fonts_.find(defaultId_);
    return it == fonts_.end() ? builtin_.desc : it->second.desc;
}

const PangoFontDescription* FontTable::description(int id) const {
    auto it = fonts_.find(id);
    if (it == fonts_.end())
        it = fonts_.find(defaultId_);
    return it == fonts_.end() ? builtin_.description.get() : it->second.description.get();
}

}  // namespace uikit
