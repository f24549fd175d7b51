#pragma once
// Enables or disables every control inside a view however deeply nested
// (buttons, sliders, fields, combo and spin boxes); containers stay enabled,
// so a control's own state is never hidden by its container's.

class QWidget;

namespace shell {

void setSubViewsEnabled(QWidget *view, bool enabled);
void disableSubViews(QWidget *view);
void enableSubViews(QWidget *view);
// Whether `widget` is a control that the helpers above switch.
bool isControl(const QWidget *widget);

} // namespace shell
