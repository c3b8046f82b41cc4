#pragma once
// One window of a kind: the window class W derives from SingleWindow<W, a
// Qt widget class> and its static accessor instance() creates it on first
// use, runs its Open handler (Event_Open, when W has one) and returns it.
// Every window states at its class how it appears and what its close box
// does:
//
//   static constexpr fw::Shown shown = ...;
//   static constexpr fw::CloseBox closeBox = ...;
#include <QCloseEvent>
#include <QWidget>

namespace fw {

// Whether instance() shows a window it has just created.
enum class Shown {
    WhenAsked,   // created hidden; whoever wants it seen shows it
    AfterOpen,   // shown once its Open handler has run
    BeforeOpen,  // shown as soon as it is built, its Open handler runs over it
};

// What the window's close box does.
enum class CloseBox {
    // The window goes: it is taken down (once control is back in the event
    // loop) and the next use of instance() creates it afresh.
    Destroys,
    // The window's own close handling decides; the window stays the one
    // instance() returns until it is deleted.
    Stays,
};

template <class W, class Base = QWidget>
class SingleWindow : public Base {
public:
    // The window, created (shown as W::shown says, then opened) on first use.
    static W* instance()
    {
        if (!the_) {
            new W; // the window counts as existing from its construction on
            W* w = static_cast<W*>(the_);
            if constexpr (W::shown == Shown::BeforeOpen) w->show();
            if constexpr (requires { w->Event_Open(); }) w->Event_Open();
            if constexpr (W::shown == Shown::AfterOpen) w->show();
        }
        return static_cast<W*>(the_);
    }
    static bool exists() { return the_ != nullptr; }

    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

protected:
    explicit SingleWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : Base(parent, flags)
    {
        // Registered before W's own construction runs, so that what the
        // constructor and the Open handler reach gets this window.
        the_ = this;
    }
    ~SingleWindow() override
    {
        if (the_ == this) the_ = nullptr;
    }

    void closeEvent(QCloseEvent* event) override
    {
        if constexpr (W::closeBox == CloseBox::Destroys) {
            event->accept();
            if (the_ == this) the_ = nullptr;
            this->deleteLater();
        } else {
            Base::closeEvent(event);
        }
    }

private:
    inline static SingleWindow* the_ = nullptr;
};

} // namespace fw
