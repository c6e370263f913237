// A one-line text field: typing through the host's input method, a caret,
// a selection, the clipboard. "textchanged" on every change by the user,
// "return" on Enter.
#pragma once

#include "uikit/Button.h"

namespace uikit {

class Edit : public Button {
  public:
    Edit();

    void setText(const std::string& text) override;
    // Caret and selection as byte offsets into text() (always on character
    // boundaries); the selection is [min(anchor, caret), max(anchor, caret)).
    size_t caret() const { return caret_; }
    size_t anchor() const { return anchor_; }
    void setSelection(size_t anchor, size_t caret);
    std::string selectedText() const;
    bool isReadOnly() const { return readOnly_; }

    bool setAttribute(const std::string& name, const std::string& value) override;
    void onMouseDown(Point p, MouseButton button) override;
    void onMouseMove(Point p) override;
    void onMouseUp(Point p, MouseButton button) override;
    bool onKey(const KeyEvent& key) override;
    void onTextInput(const std::string& text) override;
    Cursor cursorAt(Point) override { return Cursor::Text; }
    bool acceptsTextInput() const override { return !readOnly_; }

  protected:
    void paintText(PaintContext& ctx) override;

  private:
    void replaceSelection(const std::string& insert);
    size_t indexAt(Point p);
    void moveCaret(size_t to, bool extend);
    void changedByUser();

    size_t caret_ = 0;
    size_t anchor_ = 0;
    int scrollX_ = 0;
    int maxChars_ = 255;
    bool readOnly_ = false;
    bool selecting_ = false;
    Color selBkColor_{0x663399FF};
    Color caretColor_;
};

}  // namespace uikit
