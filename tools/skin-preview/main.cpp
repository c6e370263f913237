// skin-preview: renders a window's markup to PNG with the headless host, in
// a chosen language and state, so every window can be seen without running
// the installer.
//
//   skin-preview (--skin <folder> | --archive <zip>) --markup <file.xml> --out <png>
//                [--language <file.xml>] [--scale <n>] [--size <w>x<h>]
//                [--tab <name>=<index>] [--select <name>=<index>] [--check <name>=0|1]
//                [--set <name>=<text>] [--show <name>] [--hide <name>] [--hover <name>]
//                [--open <combo>]
//
// Paths of --markup and --language are inside the skin. The language file's
// labels set the text of the window's controls of the same names (the
// first label of a name wins), as the installer applies a language.
// Options apply in the order given, after the language. Exit code 0 on
// success, 1 on a usage error, 2 when the markup or output fails.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ZipArchive.h"
#include "uikit/Combo.h"
#include "uikit/Container.h"
#include "uikit/Control.h"
#include "uikit/MarkupBuilder.h"
#include "uikit/Option.h"
#include "uikit/SkinSource.h"
#include "uikit/TabLayout.h"
#include "uikit/Window.h"
#include "uikit/headless/HeadlessHost.h"

namespace {

struct Action {
    std::string kind;
    std::string name;
    std::string value;
};

struct Options {
    std::string skin;
    std::string archive;
    std::string markup;
    std::string language;
    std::string out;
    double scale = 1.0;
    int width = 0;
    int height = 0;
    std::vector<Action> actions;
};

int usage(const char* why) {
    std::cerr << "skin-preview: " << why << "\n"
              << "usage: skin-preview (--skin <folder> | --archive <zip>) --markup <file.xml> "
                 "--out <png>\n"
                 "       [--language <file.xml>] [--scale <n>] [--size <w>x<h>]\n"
                 "       [--tab <name>=<i>] [--select <name>=<i>] [--check <name>=0|1]\n"
                 "       [--set <name>=<text>] [--show <name>] [--hide <name>] [--hover <name>]\n"
                 "       [--open <combo>]\n";
    return 1;
}

bool splitPair(const std::string& text, std::string& name, std::string& value) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            error = "missing value after " + arg;
            return false;
        }
        const std::string v = argv[++i];
        if (arg == "--skin") {
            o.skin = v;
        } else if (arg == "--archive") {
            o.archive = v;
        } else if (arg == "--markup") {
            o.markup = v;
        } else if (arg == "--language") {
            o.language = v;
        } else if (arg == "--out") {
            o.out = v;
        } else if (arg == "--scale") {
            o.scale = std::atof(v.c_str());
        } else if (arg == "--size") {
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2) {
                error = "--size wants <w>x<h>";
                return false;
            }
        } else if (arg == "--tab" || arg == "--select" || arg == "--check" || arg == "--set") {
            Action a{arg.substr(2), "", ""};
            if (!splitPair(v, a.name, a.value)) {
                error = arg + " wants <name>=<value>";
                return false;
            }
            o.actions.push_back(a);
        } else if (arg == "--show" || arg == "--hide" || arg == "--hover" || arg == "--open") {
            o.actions.push_back(Action{arg.substr(2), v, ""});
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (o.skin.empty() == o.archive.empty())
        error = "give one of --skin or --archive";
    else if (o.markup.empty() || o.out.empty())
        error = "--markup and --out are required";
    else if (o.scale <= 0)
        error = "--scale must be positive";
    return error.empty();
}

// Puts the texts of a language file's labels into the window's controls.
void applyLanguage(uikit::Control* node, uikit::Window& window) {
    auto* container = dynamic_cast<uikit::Container*>(node);
    if (container == nullptr) {
        if (uikit::Control* target = window.findControl(node->name()))
            target->setText(node->text());
        return;
    }
    for (int i = container->count() - 1; i >= 0; --i)  // the first of a name wins
        applyLanguage(container->childAt(i), window);
}

bool apply(const Action& a, uikit::Window& window, uikit::HeadlessHost& host) {
    uikit::Control* c = window.findControl(a.name);
    if (c == nullptr) {
        std::cerr << "skin-preview: no control named " << a.name << "\n";
        return false;
    }
    const int n = std::atoi(a.value.c_str());
    if (a.kind == "tab") {
        auto* tab = dynamic_cast<uikit::TabLayout*>(c);
        return tab != nullptr && tab->selectItem(n);
    }
    if (a.kind == "select") {
        auto* combo = dynamic_cast<uikit::Combo*>(c);
        return combo != nullptr && combo->selectItem(n);
    }
    if (a.kind == "check") {
        auto* option = dynamic_cast<uikit::Option*>(c);
        if (option != nullptr)
            option->select(n != 0);
        return option != nullptr;
    }
    if (a.kind == "open") {
        auto* combo = dynamic_cast<uikit::Combo*>(c);
        if (combo == nullptr)
            return false;
        window.layoutIfNeeded();
        combo->open();
        return combo->isOpen();
    }
    if (a.kind == "set") {
        c->setText(a.value);
    } else if (a.kind == "show" || a.kind == "hide") {
        c->setVisible(a.kind == "show");
    } else if (a.kind == "hover") {
        window.layoutIfNeeded();
        const uikit::Rect& r = c->pos();
        host.moveTo(window, uikit::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, o, error))
        return usage(error.c_str());

    std::unique_ptr<platform::ZipArchive> zip;
    std::unique_ptr<uikit::SkinSource> source;
    if (!o.archive.empty()) {
        zip = platform::ZipArchive::openFile(o.archive);
        if (!zip) {
            std::cerr << "skin-preview: cannot open archive " << o.archive << "\n";
            return 2;
        }
        source = uikit::makeArchiveSkinSource(*zip);
    } else {
        source = uikit::makeFolderSkinSource(o.skin);
    }

    uikit::HeadlessHost host;
    host.setScale(o.scale);
    uikit::Window window(host);
    if (window.create(*source, o.markup, "skin-preview") != 1) {
        std::cerr << "skin-preview: cannot build " << o.markup << " (see the log lines above)\n";
        return 2;
    }
    if (o.width > 0 && o.height > 0)
        window.resize(o.width, o.height);
    window.show(false);
    if (!o.language.empty()) {
        std::unique_ptr<uikit::Control> tree =
            uikit::MarkupBuilder(*source).buildDetached(o.language);
        if (!tree) {
            std::cerr << "skin-preview: cannot build language file " << o.language << "\n";
            return 2;
        }
        applyLanguage(tree.get(), window);
    }
    for (const Action& a : o.actions) {
        if (!apply(a, window, host)) {
            std::cerr << "skin-preview: --" << a.kind << " " << a.name << " failed\n";
            return 2;
        }
    }
    host.runPending();
    return host.renderToPng(window, o.out) ? 0 : 2;
}
