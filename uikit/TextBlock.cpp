/*
 * Turns a text and a TextFormat into a cached PangoLayout on a per-thread pango context, then
 * measures, positions, paints and hit-tests links with it. setText parses inline markup only when
 * the format has html, and setFormat re-parses when that flag flips. layout() rebuilds only when
 * the width or the font table differs from the cached one; invalidate() drops the cache whenever
 * the text or the format changes. measure, origin, paint and linkAt all go through layout(), so
 * they agree on the same lines and offsets.
 */
#include "uikit/TextBlock.h"

#include <pango/pangocairo.h>

#include "uikit/FontTable.h"
#include "uikit/TextLanguage.h"

namespace uikit {
namespace {

struct ContextHolder {
    PangoContext* context = nullptr;
    // The holder is thread_local, so each thread's context is released when that thread ends.
    ~ContextHolder() {
        if (context != nullptr)
            g_object_unref(context);
    }
};

guint16 channel16(uint32_t argb, int shift) {
    // Scales an 8-bit channel to pango's 16-bit range: multiplying by 257 maps 0xFF to 0xFFFF and
    // 0x80 to 0x8080.
    return static_cast<guint16>(((argb >> shift) & 0xFF) * 257);
}

void addAttr(PangoAttrList* list, PangoAttribute* attr, const TextSpan& span) {
    // Span offsets are used as pango byte indices into the parsed text.
    attr->start_index = static_cast<guint>(span.start);
    attr->end_index = static_cast<guint>(span.end);
    pango_attr_list_insert(list, attr);
}

PangoAttrList* makeAttributes(const InlineText& text, const FontTable& fonts,
                              const FontSpec& base) {
    PangoAttrList* list = pango_attr_list_new();
    // An attribute inserted without indices covers the whole text, so the base font's underline
    // applies everywhere.
    if (base.underline) {
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        pango_attr_list_insert(list, u);
    }
    for (const TextSpan& span : text.spans) {
        const TextStyle& s = span.style;
        if (s.font >= 0)
            addAttr(list, pango_attr_font_desc_new(fonts.description(s.font)), span);
        if (s.hasColor) {
            addAttr(list,
                    pango_attr_foreground_new(channel16(s.color, 16), channel16(s.color, 8),
                                              channel16(s.color, 0)),
                    span);
            // Pango takes the alpha as a separate attribute, taken from the top byte of the ARGB
            // value.
            addAttr(list, pango_attr_foreground_alpha_new(channel16(s.color, 24)), span);
        }
        if (s.bold)
            addAttr(list, pango_attr_weight_new(PANGO_WEIGHT_BOLD), span);
        if (s.italic)
            addAttr(list, pango_attr_style_new(PANGO_STYLE_ITALIC), span);
        if (s.underline)
            addAttr(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), span);
    }
    return list;
}

}  // namespace

PangoContext* sharedPangoContext() {
    thread_local ContextHolder holder;
    // The context is created lazily, once per thread. Hint metrics are turned off so glyph
    // advances are not rounded to whole pixels.
    if (holder.context == nullptr) {
        holder.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(holder.context, options);
        cairo_font_options_destroy(options);
    }
    return holder.context;
}

TextBlock::TextBlock() = default;

TextBlock::~TextBlock() {
    invalidate();
}

void TextBlock::invalidate() {
    if (layout_ != nullptr)
        g_object_unref(layout_);
    layout_ = nullptr;
    // Width -1 marks no cached width; layout_ is null, so the next layout() rebuilds anyway.
    layoutWidth_ = -1;
}

void TextBlock::setText(const std::string& text) {
    // The same text returns early only while a layout is cached; otherwise it is parsed again.
    if (text == source_ && layout_ != nullptr)
        return;
    source_ = text;
    if (format_.html) {
        parsed_ = parseInlineText(text);
    } else {
        parsed_ = InlineText{};
        parsed_.text = text;
    }
    invalidate();
}

void TextBlock::setFormat(const TextFormat& format) {
    const bool htmlChanged = format.html != format_.html;
    format_ = format;
    if (htmlChanged) {
        // source_ is cleared so that setText does not return early, and the text is re-parsed
        // under the new html flag.
        std::string text = source_;
        source_.clear();
        setText(text);
    }
    invalidate();
}

PangoLayout* TextBlock::layout(const FontTable& fonts, int width) {
    if (!format_.multiline)
        width = -1;  // a single line is never wrapped
    if (layout_ != nullptr && layoutWidth_ == width && layoutFonts_ == &fonts)
        return layout_;
    invalidate();
    layout_ = pango_layout_new(sharedPangoContext());
    layoutWidth_ = width;
    layoutFonts_ = &fonts;
    pango_layout_set_font_description(layout_, fonts.description(format_.font));
    pango_layout_set_text(layout_, parsed_.text.c_str(), static_cast<int>(parsed_.text.size()));
    PangoAttrList* attrs = makeAttributes(parsed_, fonts, fonts.style(format_.font));
    // The language attribute is inserted ahead of the span attributes and covers the whole text,
    // so pango picks fonts for that language.
    const std::string language = guessTextLanguage(parsed_.text);
    if (!language.empty())
        pango_attr_list_insert_before(
            attrs, pango_attr_language_new(pango_language_from_string(language.c_str())));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
    // Only wrapped text gets a width, a wrap mode and an alignment in pango; a single line is
    // aligned by origin().
    if (width >= 0) {
        pango_layout_set_width(layout_, width * PANGO_SCALE);
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout_, format_.align == Align::Center  ? PANGO_ALIGN_CENTER
                                            : format_.align == Align::Right ? PANGO_ALIGN_RIGHT
                                                                            : PANGO_ALIGN_LEFT);
    }
    return layout_;
}

Size TextBlock::measure(const FontTable& fonts, int width) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout(fonts, width), nullptr, &logical);
    return Size{logical.width, logical.height};
}

Point TextBlock::origin(const FontTable& fonts, const Rect& area) {
    PangoLayout* l = layout(fonts, area.width());
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    Point p{area.left, area.top};
    // For example, a 60-pixel line centred in a 100-pixel area starts 20 pixels in. Subtracting
    // logical.x cancels the line's own offset within its layout.
    if (!format_.multiline) {
        if (format_.align == Align::Center)
            p.x += (area.width() - logical.width) / 2;
        else if (format_.align == Align::Right)
            p.x += area.width() - logical.width;
        p.x -= logical.x;
    }
    // Vertical alignment applies to both single-line and wrapped text, using the layout's total
    // height.
    if (format_.valign == VAlign::Center)
        p.y += (area.height() - logical.height) / 2;
    else if (format_.valign == VAlign::Bottom)
        p.y += area.height() - logical.height;
    return p;
}

void TextBlock::paint(cairo_t* cr, const FontTable& fonts, const Rect& area, Color color) {
    if (parsed_.text.empty() || area.empty())
        return;
    PangoLayout* l = layout(fonts, area.width());
    // origin() asks for a layout with the same width, so it reuses the layout built just above.
    const Point o = origin(fonts, area);
    cairo_save(cr);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_move_to(cr, o.x, o.y);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
}

int TextBlock::linkAt(const FontTable& fonts, const Rect& area, Point p) {
    if (parsed_.links.empty() || !area.contains(p))
        return -1;
    PangoLayout* l = layout(fonts, area.width());
    const Point o = origin(fonts, area);
    int index = 0;
    int trailing = 0;
    // The point is converted to layout coordinates relative to the origin, in pango units. A point
    // outside the laid-out text returns false, giving -1; otherwise the byte index is mapped to a
    // link.
    if (!pango_layout_xy_to_index(l, (p.x - o.x) * PANGO_SCALE, (p.y - o.y) * PANGO_SCALE, &index,
                                  &trailing))
        return -1;
    return uikit::linkAt(parsed_, static_cast<size_t>(index));
}

}  // namespace uikit
