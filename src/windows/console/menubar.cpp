/*
 * Builds one set of menu actions from a static table and shares it between the menu bars of
 * several windows. The constructor turns the table into actions, and attachTo() puts those same
 * actions into a new bar for each window. A triggered action carries only its name to choose(),
 * which looks up the handler that bind() stored for the active window. Quit is the exception: it
 * closes the console window and ends the program without consulting the handlers.
 */
#include "console/menubar.h"

#include <QApplication>
#include <QMenu>
#include <QProxyStyle>

namespace {
// The menu bar's look, without the keyboard navigation that a lone Alt
// starts: the console's keys belong to the command line (Return would open
// a menu instead of ending a command). The items' shortcuts and the menus'
// Alt+letter mnemonics still work.
class NoAltNavigationStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The name is the key used by item(), bind() and choose(), so renaming an entry breaks callers
// such as showMode(), which looks up "FadersLive". The caption is only display text, with "&"
// before its mnemonic letter. An empty shortcut means none.
struct ItemDef {
    const char* name;
    const char* caption;
    const char* shortcut;
};
struct MenuDef {
    const char* name;
    const char* caption;
    std::initializer_list<ItemDef> items;
};

const MenuDef kMenus[] = {
    {"FileMenu", "&File",
     {{"FileOpen", "Open Show", "Ctrl+O"},
      {"FileSave", "Save Show", "Ctrl+S"},
      {"FileSaveAs", "Save As...", ""},
      {"FileQuit", "E&xit", "Ctrl+Q"},
      {"FileNewShow", "New Show", ""}}},
    {"EditMenu", "&Edit",
     {{"EditUndo", "&Undo", "Ctrl+Z"},
      {"UntitledMenu0", "-", ""},
      {"EditCut", "Cu&t", "Ctrl+X"},
      {"EditCopy", "&Copy", "Ctrl+C"},
      {"EditPaste", "&Paste", "Ctrl+V"},
      {"EditClear", "Clear", ""},
      {"EditConfig", "Config...", ""},
      {"EditConfigMIDI", "Config MIDI...", ""},
      {"EditPatch", "Patch...", ""}}},
    {"RecordCueMenu", "Cues",
     {{"CuesGo", "Go", "Ctrl+G"},
      {"CuesRecord", "Record...", "Ctrl+R"},
      {"CuesDelete", "Delete...", ""},
      {"CuesExport", "Export...", ""}}},
    {"FadersMenu", "Faders",
     {{"FadersLive", "Live", "Ctrl+L"},
      {"FadersBlind", "Blind", "Ctrl+B"},
      {"FadersLabels", "Labels", ""}}},
    {"HelpMenu", "Help",
     {{"HelpAbout", "About", ""},
      {"HelpHelp", "&Help", "Ctrl+H"}}},
};
} // namespace

MenuBar1* MenuBar1::instance()
{
    // Created on first use and never deleted, so the shared actions outlive the windows that show
    // them.
    static MenuBar1* bar = new MenuBar1;
    return bar;
}

MenuBar1::MenuBar1()
{
    for (const auto& m : kMenus) {
        Menu menu{QString::fromLatin1(m.name), QString::fromLatin1(m.caption), {}};
        for (const auto& it : m.items) {
            const QString name = QString::fromLatin1(it.name);
            auto* a = new QAction(QString::fromLatin1(it.caption), this);
            a->setObjectName(name);
            // The name, not the "-" caption, makes this entry a separator.
            if (name == QLatin1String("UntitledMenu0")) {
                a->setSeparator(true);
            } else {
                a->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
                // The shortcut fires only in the active window among those holding the action,
                // which is why attachTo() also adds the actions to the window itself.
                a->setShortcutContext(Qt::WindowShortcut);
            }
            // Qt flips the mark of a checkable action when it is chosen, even if that mode is
            // already on; showMode() sets both marks explicitly to match the mode.
            if (name == QLatin1String("FadersLive") || name == QLatin1String("FadersBlind"))
                a->setCheckable(true);
            if (name == QLatin1String("FileQuit")) {
                a->setMenuRole(QAction::QuitRole);
                // Quitting always runs the console's shut-down, which closes
                // every other window.
                connect(a, &QAction::triggered, this, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == QLatin1String("WinMain")) w->close();
                    QCoreApplication::quit();
                });
            } else {
                // The name is captured by value because the loop variable is gone when the action
                // fires. No window is passed, so choose() decides by the active one.
                connect(a, &QAction::triggered, this, [this, name] { choose(name); });
            }
            items_.insert(name, a);
            menu.items << name;
        }
        menus_ << menu;
    }
}

QAction* MenuBar1::item(const QString& name) const { return items_.value(name, nullptr); }

QMenuBar* MenuBar1::attachTo(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    auto* style = new NoAltNavigationStyle;
    // setStyle() does not take ownership; as a child of the bar the style is deleted along with
    // it.
    style->setParent(bar);
    bar->setStyle(style);
    for (const auto& m : menus_) {
        QMenu* menu = bar->addMenu(m.caption);
        menu->setObjectName(m.name);
        for (const auto& name : m.items) menu->addAction(items_.value(name));
    }
    // The shortcuts work in every window that carries the bar.
    window->addActions(items_.values());
    return bar;
}

void MenuBar1::bind(QWidget* window, const QString& itemName, Handler handler)
{
    // Binding the same item again for a window replaces its earlier handler.
    handlers_[window].insert(itemName, std::move(handler));
    // The property makes sure the clean-up is connected once per window, however many items it
    // binds. The clean-up matters because choose() dereferences the stored window pointers when it
    // searches for the console.
    if (!window->property("tvMenuBound").toBool()) {
        window->setProperty("tvMenuBound", true);
        connect(window, &QObject::destroyed, this, [this, window] { handlers_.remove(window); });
    }
}

bool MenuBar1::choose(const QString& itemName, QWidget* window)
{
    if (!window) window = QApplication::activeWindow();
    // An item chosen while neither bound window is in front (a dialog, say)
    // goes to the console window, which handles the most items.
    auto it = handlers_.find(window);
    // The fallback is for windows with no bindings at all. A window that has bound some items but
    // not this one gets false below, and the console is not tried.
    if (it == handlers_.end()) {
        for (auto w = handlers_.begin(); w != handlers_.end(); ++w)
            if (w.key()->objectName() == QLatin1String("WinMain")) { it = w; break; }
    }
    if (it == handlers_.end()) return false;
    auto h = it->find(itemName);
    if (h == it->end()) return false;
    // The result is the handler's own, so false can also mean that a handler ran and returned
    // false.
    return (*h)();
}
