// Option (radio-style, exclusive within its group) and CheckBox (toggles).
// A click raises "click" first, while the old state still holds, then
// changes the state, which raises "selectchanged".
#pragma once

#include "uikit/Button.h"

namespace uikit {

class Option : public Button {
  public:
    explicit Option(std::string className = "Option");

    bool isSelected() const { return selected_; }
    // Sets the state; on a change, deselects the group's other option and
    // raises "selectchanged" for this one.
    void select(bool selected);
    const std::string& group() const { return group_; }

    bool setAttribute(const std::string& name, const std::string& value) override;

  protected:
    void clicked() override;
    const ImageDesc& stateImage() const override;
    Color currentTextColor() const override;

  private:
    bool selected_ = false;
    std::string group_;
    ImageDesc selectedImage_;
    ImageDesc selectedHotImage_;
    ImageDesc selectedPushedImage_;
    ImageDesc selectedDisabledImage_;
    Color selectedTextColor_;
};

class CheckBox : public Option {
  public:
    CheckBox() : Option("CheckBox") {}

    bool setAttribute(const std::string& name, const std::string& value) override;
    // Same as select(); named for readers of check-box code.
    void setCheck(bool checked) { select(checked); }
    bool isChecked() const { return isSelected(); }
};

}  // namespace uikit
