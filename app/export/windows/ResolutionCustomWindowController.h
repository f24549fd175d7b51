#pragma once
// The custom export size window: a width and a height; Done tells the
// completion true, Cancel or the close box false, as the window closes.
// The typed values stay in the fields. No resolution list offers "Custom"
// yet. Main thread.

#include <QtCore/QObject>

#include <functional>
#include <memory>

class InputField;
class QPushButton;
class QWidget;

class ResolutionCustomWindowController : public QObject {
    Q_OBJECT

public:
    explicit ResolutionCustomWindowController(QObject *parent = nullptr);
    ~ResolutionCustomWindowController() override;

    QWidget *window() const { return m_window.get(); }
    void setCompleteHandler(std::function<void(bool)> handler) { m_completeHandler = std::move(handler); }
    void cancelAction();
    void doneAction();

    InputField *widthTF() const { return m_widthTF; }
    InputField *heightTF() const { return m_heightTF; }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<QWidget> m_window;
    std::function<void(bool)> m_completeHandler;
    bool m_isComplete = false;
    bool m_reported = false;
    InputField *m_widthTF = nullptr;
    InputField *m_heightTF = nullptr;
};
