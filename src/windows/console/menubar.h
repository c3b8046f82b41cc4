#pragma once
// The one menu bar of the program. Its items are shared by the console and
// the cue list window; each window binds its own handlers by item name, and
// an item acts according to the window in front.
#include <QAction>
#include <QHash>
#include <QMenuBar>
#include <QObject>
#include <functional>

class MenuBar1 : public QObject {
    Q_OBJECT
public:
    static MenuBar1* instance();

    // The item (or menu) of that name, e.g. "FadersLive"; nullptr if none.
    QAction* item(const QString& name) const;

    // Builds a menu bar widget for a window, holding the shared items.
    QMenuBar* attachTo(QWidget* window);

    // Binds a window's handler to an item; the handler returns a Boolean.
    using Handler = std::function<bool()>;
    void bind(QWidget* window, const QString& itemName, Handler handler);

    // Runs the handler of the window in front (or of the given window) for
    // an item, as choosing it does. Returns false when no handler is bound.
    bool choose(const QString& itemName, QWidget* window = nullptr);

private:
    MenuBar1();
    struct Menu { QString name; QString caption; QStringList items; };
    QList<Menu> menus_;
    QHash<QString, QAction*> items_;
    QHash<QWidget*, QHash<QString, Handler>> handlers_;
    QHash<QString, QString> menuCaptions_;
};
