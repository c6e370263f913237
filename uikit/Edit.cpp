/*
 * Implements a single-line text field on top of Button, which keeps the text itself while this
 * class keeps a caret and an anchor as byte offsets into it. Mouse, key and text-input handlers
 * move those offsets through moveCaret, or edit through replaceSelection, which enforces maxChars_
 * in code points. Each edit made by the user then sends "textchanged" through changedByUser.
 * paintText uses the pango layout to place the selection band, the text and the caret, and adjusts
 * the horizontal scroll as it goes. The small helpers walk UTF-8 by skipping continuation bytes,
 * so every offset they return starts a character.
 */
#include "uikit/Edit.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "uikit/Host.h"
#include "uikit/Values.h"
#include "uikit/Window.h"

namespace uikit {
namespace {

// A UTF-8 continuation byte has the bit pattern 10xxxxxx; the steps below skip these so offsets
// land on the lead byte of a character.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Steps back to the start of the previous code point, staying at 0 at the start. For "aé", where é
// is two bytes, prevChar(s, 3) returns 1.
size_t prevChar(const std::string& s, size_t i) {
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && isContinuation(static_cast<unsigned char>(s[i])))
        --i;
    return i;
}

// Steps forward past one code point, clamped to s.size(); for "aé", nextChar(s, 1) returns 3.
size_t nextChar(const std::string& s, size_t i) {
    if (i >= s.size())
        return s.size();
    ++i;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// Counts code points rather than bytes by counting the bytes that are not continuations; maxChars_
// is measured this way.
size_t countChars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        if (!isContinuation(c))
            ++n;
    }
    return n;
}

// The first `limit` code points of `s`.
std::string takeChars(const std::string& s, size_t limit) {
    // If limit exceeds the code points in s, the whole string is returned; a limit of 0 yields an
    // empty string.
    size_t i = 0;
    for (size_t n = 0; n < limit && i < s.size(); ++n)
        i = nextChar(s, i);
    return s.substr(0, i);
}

}  // namespace

// The inherited format is forced to left-aligned, plain, single-line text, and setAttribute
// swallows "showhtml" and "multiline" so a skin cannot change this.
Edit::Edit() : Button("Edit") {
    TextFormat f = textFormat_;
    f.align = Align::Left;
    f.html = false;
    f.multiline = false;
    updateTextFormat(f);
}

void Edit::setText(const std::string& text) {
    Button::setText(text);
    // The caret and anchor both move to the end of the new text, which leaves nothing selected.
    caret_ = anchor_ = text.size();
    invalidate();
}

void Edit::setSelection(size_t anchor, size_t caret) {
    checkThread("Edit::setSelection");
    const std::string& t = text();
    // Offsets past the end are clamped to the text length; this method does not snap them to
    // character boundaries.
    anchor_ = std::min(anchor, t.size());
    caret_ = std::min(caret, t.size());
    invalidate();
}

std::string Edit::selectedText() const {
    const size_t a = std::min(anchor_, caret_);
    const size_t b = std::max(anchor_, caret_);
    return text().substr(a, b - a);
}

bool Edit::setAttribute(const std::string& name, const std::string& value) {
    int i = 0;
    Color c;
    if (name == "maxchar" && parseInt(value, i)) {
        // A negative value becomes 0, which leaves no room for any insertion.
        maxChars_ = std::max(0, i);
    } else if (name == "readonly") {
        readOnly_ = parseBool(value);
    } else if (name == "selbkcolor" && parseColor(value, c)) {
        selBkColor_ = c;
    } else if (name == "caretcolor" && parseColor(value, c)) {
        caretColor_ = c;
    } else if (name == "showhtml" || name == "multiline") {
        return true;  // an edit is always one plain line
    } else {
        return Button::setAttribute(name, value);
    }
    return true;
}

void Edit::replaceSelection(const std::string& insert) {
    std::string t = text();
    const size_t a = std::min(anchor_, caret_);
    const size_t b = std::max(anchor_, caret_);
    // room is maxChars_ minus the code points that stay outside the selection, floored at 0.
    // Example: with maxChars_ 5 and text "hello" with "ll" selected, room is 5 - (5 - 2) = 3, so
    // at most three characters of the insert are kept.
    const size_t room = static_cast<size_t>(maxChars_) -
                        std::min<size_t>(maxChars_, countChars(t) - countChars(t.substr(a, b - a)));
    std::string piece = takeChars(insert, room);
    t.replace(a, b - a, piece);
    Button::setText(t);
    // The caret lands after the bytes actually inserted, with the selection collapsed, so a
    // truncated insert moves it less far.
    caret_ = anchor_ = a + piece.size();
    invalidate();
}

void Edit::changedByUser() {
    notify("textchanged");
}

void Edit::moveCaret(size_t to, bool extend) {
    // With extend false the selection collapses onto the caret; with extend true the anchor stays
    // put, so the selection grows or shrinks.
    caret_ = std::min(to, text().size());
    if (!extend)
        anchor_ = caret_;
    invalidate();
}

// Returns the byte offset under the x of p. Without a window there is no layout, so the end of the
// text is returned.
size_t Edit::indexAt(Point p) {
    Window* w = window();
    if (w == nullptr)
        return text().size();
    const Rect area = textRect();
    PangoLayout* layout = textBlock_.layout(w->fonts(), area.width());
    const Point o = textBlock_.origin(w->fonts(), area);
    int index = 0;
    int trailing = 0;
    // The layout uses unscrolled coordinates, so the click is shifted by the text origin and the
    // current scroll before it is scaled to pango units. Only x matters on one line, so y is 0.
    pango_layout_xy_to_index(layout, (p.x - o.x + scrollX_) * PANGO_SCALE, 0, &index, &trailing);
    size_t i = static_cast<size_t>(index);
    // Pango returns a character start plus a trailing count when the click falls past a
    // character's middle; stepping that many code points puts the caret after it.
    for (int t = 0; t < trailing; ++t)
        i = nextChar(text(), i);
    return std::min(i, text().size());
}

void Edit::onMouseDown(Point p, MouseButton button) {
    Button::onMouseDown(p, button);
    if (button != MouseButton::Left)
        return;
    moveCaret(indexAt(p), false);
    // While this flag is set, onMouseMove extends the selection from the anchor placed by this
    // click; onMouseUp clears the flag.
    selecting_ = true;
}

void Edit::onMouseMove(Point p) {
    if (selecting_)
        moveCaret(indexAt(p), true);
}

void Edit::onMouseUp(Point, MouseButton) {
    selecting_ = false;
    invalidate();
}

bool Edit::onKey(const KeyEvent& key) {
    const bool shift = (key.modifiers & kShift) != 0;
    const bool ctrl = (key.modifiers & kControl) != 0;
    const std::string& t = text();
    switch (key.key) {
        case Key::Left:
            // With a selection and no Shift, Left collapses the selection to its start instead of
            // moving one character; Right mirrors this toward the end.
            if (!shift && anchor_ != caret_)
                moveCaret(std::min(anchor_, caret_), false);
            else
                moveCaret(prevChar(t, caret_), shift);
            return true;
        case Key::Right:
            if (!shift && anchor_ != caret_)
                moveCaret(std::max(anchor_, caret_), false);
            else
                moveCaret(nextChar(t, caret_), shift);
            return true;
        case Key::Home:
            moveCaret(0, shift);
            return true;
        case Key::End:
            moveCaret(t.size(), shift);
            return true;
        case Key::Backspace:
        case Key::Delete:
            if (readOnly_)
                return true;
            // An empty selection is first widened by one character in the key's direction, so that
            // the shared replaceSelection("") path deletes it. At the start for Backspace, or at
            // the end for Delete, nothing changes and no notification is sent.
            if (anchor_ == caret_) {
                if (key.key == Key::Backspace && caret_ > 0)
                    anchor_ = prevChar(t, caret_);
                else if (key.key == Key::Delete && caret_ < t.size())
                    caret_ = nextChar(t, caret_);
                else
                    return true;
            }
            replaceSelection("");
            changedByUser();
            return true;
        case Key::Enter:
            notify("return");
            return true;
        case Key::Character:
            // Plain characters arrive through onTextInput. Here only Ctrl shortcuts are handled;
            // other keys return false.
            if (!ctrl)
                return false;
            if (key.character == 'a') {
                // The anchor goes to 0 and the caret extends to the end, so everything is
                // selected.
                anchor_ = 0;
                moveCaret(t.size(), true);
                return true;
            }
            if ((key.character == 'c' || key.character == 'x') && anchor_ != caret_ &&
                window() != nullptr) {
                window()->host().setClipboardText(selectedText());
                // In a read-only field, cut still copies but leaves the text unchanged.
                if (key.character == 'x' && !readOnly_) {
                    replaceSelection("");
                    changedByUser();
                }
                return true;
            }
            if (key.character == 'v' && !readOnly_ && window() != nullptr) {
                std::string pasted = window()->host().clipboardText();
                // Line breaks are stripped because the field holds one line; replaceSelection then
                // trims the rest of the paste to maxChars_.
                pasted.erase(std::remove_if(pasted.begin(), pasted.end(),
                                            [](char c) { return c == '\n' || c == '\r'; }),
                             pasted.end());
                replaceSelection(pasted);
                changedByUser();
                return true;
            }
            return false;
        default:
            return false;
    }
}

void Edit::onTextInput(const std::string& input) {
    if (readOnly_ || input.empty())
        return;
    std::string clean;
    for (char c : input) {
        // Drops ASCII control bytes such as tab and newline, but keeps bytes with the top bit set
        // because they belong to multi-byte UTF-8 characters.
        if (static_cast<unsigned char>(c) >= 0x20 || (c & 0x80) != 0)
            clean += c;
    }
    if (clean.empty())
        return;
    replaceSelection(clean);
    changedByUser();
}

void Edit::paintText(PaintContext& ctx) {
    const Rect area = textRect();
    if (area.empty())
        return;
    cairo_t* cr = ctx.cr;
    PangoLayout* layout = textBlock_.layout(ctx.fonts, area.width());
    Point o = textBlock_.origin(ctx.fonts, area);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, static_cast<int>(caret_), &strong, nullptr);
    const int caretX = strong.x / PANGO_SCALE;
    // Keep the caret inside the field.
    if (caretX - scrollX_ > area.width() - 2)
        scrollX_ = caretX - area.width() + 2;
    if (caretX - scrollX_ < 0)
        scrollX_ = caretX;
    // Example: area width 100, caretX 150 and scrollX_ 0 give 150 > 98, so scrollX_ becomes 52 and
    // the caret draws at x 98 inside the area.
    o.x -= scrollX_;

    cairo_save(cr);
    // Clipping to the text area hides any text scrolled off either side.
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);
    // The selection band is drawn only while the field is focused. It spans the cursor positions
    // of the selection's two ends and is painted before the text, so it sits underneath.
    if (anchor_ != caret_ && isFocused()) {
        const int a = static_cast<int>(std::min(anchor_, caret_));
        const int b = static_cast<int>(std::max(anchor_, caret_));
        PangoRectangle ra;
        PangoRectangle rb;
        pango_layout_get_cursor_pos(layout, a, &ra, nullptr);
        pango_layout_get_cursor_pos(layout, b, &rb, nullptr);
        cairo_set_source_rgba(cr, selBkColor_.red(), selBkColor_.green(), selBkColor_.blue(),
                              selBkColor_.alpha());
        cairo_rectangle(cr, o.x + ra.x / PANGO_SCALE, o.y + ra.y / PANGO_SCALE,
                        (rb.x - ra.x) / PANGO_SCALE, ra.height / PANGO_SCALE);
        cairo_fill(cr);
    }
    const Color c = currentTextColor();
    cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
    cairo_move_to(cr, o.x, o.y);
    pango_cairo_show_layout(cr, layout);
    if (isFocused() && !readOnly_) {
        // A caretColor_ of none falls back to the text colour; a read-only field draws no caret.
        const Color cc = caretColor_.isNone() ? c : caretColor_;
        cairo_set_source_rgba(cr, cc.red(), cc.green(), cc.blue(), cc.alpha());
        cairo_rectangle(cr, o.x + caretX, o.y + strong.y / PANGO_SCALE, 1,
                        std::max(1, strong.height / PANGO_SCALE));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace uikit
