// The part every Qt native control shares: the widget, its geometry, font,
// colours, visibility and focus.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Native.h"
#include "qt/QtText.qt.h"

namespace cps::gui {

// What every Qt native control is besides its interface: a widget.
class TQtWidgetHolder {
public:
    virtual ~TQtWidgetHolder() = default;
    virtual QWidget* QtWidget() const = 0;
};

template <class TWidget, class TInterface>
class TQtControl : public TInterface, public TQtWidgetHolder {
public:
    TQtControl(TWidget* Widget, QPalette::ColorRole Background) : FWidget(Widget), FBackground(Background)
    {
        FWidget->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    ~TQtControl() override { delete FWidget.data(); }

    void SetBounds(const TRect& Bounds) override
    {
        FWidget->setGeometry(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    }
    void SetFont(const TFont& Font) override
    {
        FWidget->setFont(ToQFont(Font));
        FFontColor = Font.Color();
        ApplyColors(*FWidget, FBackground, FColor, FFontColor);
    }
    void SetColor(TColor Color) override
    {
        FColor = Color;
        ApplyColors(*FWidget, FBackground, FColor, FFontColor);
    }
    void SetVisible(bool Visible) override { FWidget->setVisible(Visible); }
    void SetEnabled(bool Enabled) override { FWidget->setEnabled(Enabled); }
    void SetFocus() override { FWidget->setFocus(Qt::OtherFocusReason); }
    bool Focused() const override { return FWidget->hasFocus(); }

    QWidget* QtWidget() const override { return FWidget.data(); }

protected:
    // A QPointer: the widget may go with its parent window first.
    QPointer<TWidget> FWidget;

private:
    QPalette::ColorRole FBackground;
    TColor FColor = clWindow;
    TColor FFontColor = clWindowText;
};

// The widget that holds a native control's children.
QWidget* ContainerOf(TNativeControl& Native);

}  // namespace cps::gui
