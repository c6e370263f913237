/*
 * Builds control trees from XML markup read through a SkinSource. Build walks elements
 * recursively. Font and Default elements fill the font table and the per-class attribute defaults
 * as they are met, Include splices another file in place, nested Window elements contribute only
 * their children, and other names become controls through createControl. A control receives its
 * class defaults, then its own attributes, then its children, so a Default applies only to
 * controls built after it. Top-level controls become the root, wrapped in a VerticalLayout when
 * there is more than one.
 */
#include "uikit/MarkupBuilder.h"

#include <tinyxml2.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "uikit/Combo.h"
#include "uikit/Container.h"
#include "uikit/Edit.h"
#include "uikit/FontTable.h"
#include "uikit/KitLog.h"
#include "uikit/Label.h"
#include "uikit/Option.h"
#include "uikit/Progress.h"
#include "uikit/SkinSource.h"
#include "uikit/TabLayout.h"
#include "uikit/Values.h"
#include "uikit/Window.h"

namespace uikit {
namespace {

// A chain of includes deeper than this is logged and skipped, which also stops a file that
// includes itself.
constexpr int kMaxIncludeDepth = 8;

using AttributeList = std::vector<std::pair<std::string, std::string>>;

// Logs each unknown element or attribute once per process.
void logUnknownOnce(const std::string& what) {
    // The set is shared by every build in the process and by all threads, so it is guarded by the
    // mutex. It only grows.
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> lock(mutex);
    if (seen.insert(what).second)
        uikit::logInfo() << " uikit: unknown " << what << ", ignored";
}

// One Build handles one document, and defaults_ collects the Default elements in the order they
// are parsed.
class Build {
  public:
    Build(const SkinSource& source, FontTable& fonts, Window* window)
        : source_(source), fonts_(fonts), window_(window) {}

    // Where built controls go: a container, or the top-level list.
    struct Sink {
        Container* container = nullptr;
        std::vector<std::unique_ptr<Control>>* list = nullptr;
        // Exactly one of container and list is set.
        void add(std::unique_ptr<Control> c) const {
            if (container != nullptr)
                container->add(std::move(c));
            else
                list->push_back(std::move(c));
        }
    };

    // Handles the children of a Window element (or of an included Window).
    void windowChildren(const tinyxml2::XMLElement* el, const Sink& sink, int depth) {
        for (auto* child = el->FirstChildElement(); child; child = child->NextSiblingElement())
            element(child, sink, depth);
    }

    void element(const tinyxml2::XMLElement* el, const Sink& sink, int depth) {
        const std::string name = el->Name();
        if (name == "Font") {
            font(el);
        } else if (name == "Default") {
            defaultFor(el);
        } else if (name == "Include") {
            include(el, sink, depth);
        } else if (name == "Window") {
            windowChildren(el, sink, depth);
        } else if (auto control = createControl(name)) {
            build(el, *control, depth);
            sink.add(std::move(control));
        } else {
            logUnknownOnce("element <" + name + ">");
        }
    }

    bool buildRoot(const tinyxml2::XMLElement* rootEl, std::unique_ptr<Control>& root) {
        std::vector<std::unique_ptr<Control>> top;
        Sink sink{nullptr, &top};
        // Window attributes are applied only when there is a window. A detached build skips them
        // but still takes the Window's children.
        if (std::string(rootEl->Name()) == "Window") {
            if (window_ != nullptr)
                windowAttributes(rootEl);
            windowChildren(rootEl, sink, 0);
        } else {
            element(rootEl, sink, 0);
        }
        if (top.empty())
            return false;
        if (top.size() == 1) {
            root = std::move(top.front());
            return true;
        }
        // Several top-level controls become children of one new VerticalLayout, in document order.
        auto wrapper = std::make_unique<VerticalLayout>();
        for (auto& c : top)
            wrapper->add(std::move(c));
        root = std::move(wrapper);
        return true;
    }

  private:
    void windowAttributes(const tinyxml2::XMLElement* el) {
        for (auto* a = el->FirstAttribute(); a; a = a->Next()) {
            if (!window_->setWindowAttribute(a->Name(), a->Value()))
                logUnknownOnce(std::string("attribute Window.") + a->Name());
        }
    }

    void font(const tinyxml2::XMLElement* el) {
        FontSpec desc;
        // Missing attributes take these defaults: id 0, size 12, and not bold, italic or
        // underlined. A missing name leaves FontSpec's family as it is.
        int id = el->IntAttribute("id", 0);
        if (const char* n = el->Attribute("name"))
            desc.family = n;
        desc.sizePx = el->IntAttribute("size", 12);
        desc.bold = el->BoolAttribute("bold", false);
        desc.italic = el->BoolAttribute("italic", false);
        desc.underline = el->BoolAttribute("underline", false);
        fonts_.add(id, desc);
        if (el->BoolAttribute("default", false))
            fonts_.setDefault(id);
    }

    void defaultFor(const tinyxml2::XMLElement* el) {
        const char* cls = el->Attribute("name");
        const char* value = el->Attribute("value");
        if (cls == nullptr || value == nullptr)
            return;
        AttributeList list;
        // A malformed value is logged, but the pairs that could be read are still added.
        if (!parseAttributeList(value, list))
            uikit::logInfo() << " uikit: malformed Default value for " << cls;
        AttributeList& target = defaults_[cls];
        // Defaults accumulate. A second Default for the same class appends its pairs, and these
        // are applied after the earlier ones.
        for (auto& pair : list)
            target.push_back(std::move(pair));
    }

    void include(const tinyxml2::XMLElement* el, const Sink& sink, int depth) {
        const char* path = el->Attribute("source");
        if (path == nullptr)
            return;
        if (depth >= kMaxIncludeDepth) {
            uikit::logInfo() << " uikit: includes nested too deeply at " << path;
            return;
        }
        std::string bytes;
        if (!source_.readFile(path, bytes)) {
            uikit::logInfo() << " uikit: include not found: " << path;
            return;
        }
        tinyxml2::XMLDocument doc;
        if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS ||
            doc.RootElement() == nullptr) {
            uikit::logInfo() << " uikit: include is not well-formed XML: " << path << " ("
                             << doc.ErrorStr() << ")";
            return;
        }
        // The included root is handled like any element. An included Window therefore adds its
        // children to the current sink without applying its attributes, and its own includes go
        // one level deeper.
        element(doc.RootElement(), sink, depth + 1);
    }

    void build(const tinyxml2::XMLElement* el, Control& control, int depth) {
        const std::string& cls = control.className();
        // Class defaults are applied first, so the element's own attributes override them.
        if (auto it = defaults_.find(cls); it != defaults_.end()) {
            for (const auto& [n, v] : it->second)
                apply(control, n, v);
        }
        for (auto* a = el->FirstAttribute(); a; a = a->Next())
            apply(control, a->Name(), a->Value());
        if (auto* container = dynamic_cast<Container*>(&control)) {
            // VScrollBar defaults go to the scroll bar of each container.
            if (auto it = defaults_.find("VScrollBar"); it != defaults_.end()) {
                for (const auto& [n, v] : it->second) {
                    if (!container->scrollBar().setAttribute(n, v))
                        logUnknownOnce("attribute VScrollBar." + n);
                }
            }
            // Children of a container keep the same include depth.
            windowChildren(el, Sink{container, nullptr}, depth);
        } else if (auto* combo = dynamic_cast<Combo*>(&control)) {
            comboItems(el, *combo);
        } else if (el->FirstChildElement() != nullptr) {
            logUnknownOnce("children of <" + cls + ">");
        }
    }

    void comboItems(const tinyxml2::XMLElement* el, Combo& combo) {
        for (auto* child = el->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::string(child->Name()) != "ListLabelElement") {
                logUnknownOnce(std::string("element <") + child->Name() + "> in a Combo");
                continue;
            }
            auto item = std::make_unique<ListLabelElement>();
            // Each item gets class defaults and attributes like any control. Other child elements
            // of a Combo are logged and skipped.
            build(child, *item, 0);
            combo.addItem(std::move(item));
        }
    }

    void apply(Control& control, const std::string& name, const std::string& value) {
        if (!control.setAttribute(name, value))
            logUnknownOnce("attribute " + control.className() + "." + name + "=\"" + value + "\"");
    }

    const SkinSource& source_;
    FontTable& fonts_;
    Window* window_;
    std::map<std::string, AttributeList> defaults_;
};

// A parse error or a document without a root element is logged with the XML error text.
bool parseDocument(const std::string& bytes, const std::string& what, tinyxml2::XMLDocument& doc) {
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS ||
        doc.RootElement() == nullptr) {
        uikit::logInfo() << " uikit: markup is not well-formed XML: " << what << " ("
                         << doc.ErrorStr() << ")";
        return false;
    }
    return true;
}

// Factories of the control table: every class but Label ignores the element name.
template <typename T>
std::unique_ptr<Control> make(const std::string&) {
    return std::make_unique<T>();
}

// Label takes the element name ("Label" or "Text") as its class name, so defaults and log lines
// follow that name.
template <typename T>
std::unique_ptr<Control> makeNamed(const std::string& element) {
    return std::make_unique<T>(element);
}

}  // namespace

std::unique_ptr<Control> createControl(const std::string& c) {
    using Factory = std::unique_ptr<Control> (*)(const std::string&);
    static const std::map<std::string, Factory> factories = {
        {"Control", make<Control>},
        {"VerticalLayout", make<VerticalLayout>},
        {"HorizontalLayout", make<HorizontalLayout>},
        {"TabLayout", make<TabLayout>},
        {"Label", makeNamed<Label>},
        {"Text", makeNamed<Label>},
        {"RichEdit", make<RichEdit>},
        {"Button", make<Button>},
        {"Option", make<Option>},
        {"CheckBox", make<CheckBox>},
        {"Combo", make<Combo>},
        {"Edit", make<Edit>},
        {"Progress", make<Progress>},
        {"ListLabelElement", make<ListLabelElement>},
    };
    const auto found = factories.find(c);
    // An unknown name yields null, which element() logs.
    return found == factories.end() ? nullptr : found->second(c);
}

int MarkupBuilder::buildWindow(const std::string& path, Window& window) {
    std::string bytes;
    // Returns 1 on success and 0 after logging the reason. The root is set only on success, but
    // Window attributes and fonts may already have been applied before the build finds no control.
    if (!source_.readFile(path, bytes)) {
        uikit::logInfo() << " uikit: window markup not found: " << path << " in "
                         << source_.describe();
        return 0;
    }
    tinyxml2::XMLDocument doc;
    if (!parseDocument(bytes, path, doc))
        return 0;
    // Only a Window root is accepted here.
    if (std::string(doc.RootElement()->Name()) != "Window") {
        uikit::logInfo() << " uikit: window markup has no Window root: " << path;
        return 0;
    }
    Build build(source_, window.fonts(), &window);
    std::unique_ptr<Control> root;
    if (!build.buildRoot(doc.RootElement(), root)) {
        uikit::logInfo() << " uikit: window markup holds no control: " << path;
        return 0;
    }
    window.setRoot(std::move(root));
    return 1;
}

int MarkupBuilder::buildWindowFromText(const std::string& markup, Window& window) {
    tinyxml2::XMLDocument doc;
    if (!parseDocument(markup, "(text)", doc))
        return 0;
    Build build(source_, window.fonts(), &window);
    std::unique_ptr<Control> root;
    // A missing Window root or an empty result returns 0 without a log line.
    if (std::string(doc.RootElement()->Name()) != "Window" ||
        !build.buildRoot(doc.RootElement(), root))
        return 0;
    window.setRoot(std::move(root));
    return 1;
}

std::unique_ptr<Control> MarkupBuilder::buildDetached(const std::string& path) {
    std::string bytes;
    if (!source_.readFile(path, bytes)) {
        uikit::logInfo() << " uikit: markup not found: " << path << " in " << source_.describe();
        return nullptr;
    }
    tinyxml2::XMLDocument doc;
    if (!parseDocument(bytes, path, doc))
        return nullptr;
    // Fonts declared in detached markup go into a scratch table that is then discarded, and no
    // window receives Window attributes.
    FontTable scratch;
    Build build(source_, scratch, nullptr);
    std::unique_ptr<Control> root;
    // Any root element is accepted. When no control is built, root stays null and null is
    // returned.
    build.buildRoot(doc.RootElement(), root);
    return root;
}

std::unique_ptr<Control> MarkupBuilder::buildDetachedFromText(const std::string& markup) {
    tinyxml2::XMLDocument doc;
    if (!parseDocument(markup, "(text)", doc))
        return nullptr;
    FontTable scratch;
    Build build(source_, scratch, nullptr);
    std::unique_ptr<Control> root;
    build.buildRoot(doc.RootElement(), root);
    return root;
}

}  // namespace uikit
