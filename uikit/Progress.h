// A horizontal progress bar: value within [min, max], drawn as a fore
// image clipped to the filled fraction, or a colour.
#pragma once

#include "uikit/Control.h"

namespace uikit {

class Progress : public Control {
  public:
    Progress() : Control("Progress") {}

    int value() const { return value_; }
    // Clamped to [min, max].
    void setValue(int value);
    int minimum() const { return min_; }
    int maximum() const { return max_; }

    bool setAttribute(const std::string& name, const std::string& value) override;

  protected:
    void paintStateImage(PaintContext& ctx) override;

  private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    ImageDesc foreImage_;
    Color foreColor_{0xFF30BF78};
};

}  // namespace uikit
