// Builds control trees from markup: a whole window (its Window attributes,
// fonts, defaults and controls) or a detached tree from any markup file
// (language files). The vocabulary is described in uikit/README.md.
#pragma once

#include <memory>
#include <string>

namespace uikit {

class Control;
class SkinSource;
class Window;

// A new control for a markup element name, or null for an unknown name.
std::unique_ptr<Control> createControl(const std::string& className);

class MarkupBuilder {
  public:
    // `source` resolves the markup file and its includes; it must outlive
    // the builder.
    explicit MarkupBuilder(const SkinSource& source) : source_(source) {}

    // Builds `path` (root element Window) into `window`: window attributes,
    // fonts, defaults, and the root control. Returns 1, or 0 when the file
    // cannot be read or parsed or has no Window root (logged).
    int buildWindow(const std::string& path, Window& window);
    // The same from markup text (tests, previews).
    int buildWindowFromText(const std::string& markup, Window& window);

    // Builds any markup file as a tree that belongs to no window. A Window
    // root gives its root control. Null when the file cannot be read or
    // holds no control (logged). The caller owns (and so releases) the tree.
    std::unique_ptr<Control> buildDetached(const std::string& path);
    std::unique_ptr<Control> buildDetachedFromText(const std::string& markup);

  private:
    const SkinSource& source_;
};

}  // namespace uikit
