#pragma once
// One pack of the sticker panel's grid: its icon ("ic_sticker_<iden>"
// among the interface pictures, else the pack's icon file read by content,
// else none; decoded on the pool), opaque for an installed pack and half
// transparent otherwise, and its title in the user's language. A click
// outlines the item in the accent colour and, 0.2 s later, posts
// "SelectedStampCategory" with the pack. Main thread.

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QPushButton;
class StampManager;
struct StampModel;

class StampCollectionItem : public QWidget {
    Q_OBJECT

public:
    static const QString kSelectedStampCategory; // "SelectedStampCategory", a std::shared_ptr<StampModel>
    static constexpr int kClickDelayMs = 200;
    static constexpr int kWidth = 86;
    static constexpr int kHeight = 110;
    static constexpr int kIconSize = 64;

    StampCollectionItem(StampManager &manager, QWidget *parent = nullptr);

    void setRepresentedObject(const std::shared_ptr<StampModel> &pack);
    const std::shared_ptr<StampModel> &representedObject() const { return m_pack; }
    // The click action.
    void showStampDetails();

    QLabel *stampIMView() const { return m_stampIMView; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QPushButton *button() const { return m_button; }
    double iconOpacity() const;
    // The file the icon is read from (an interface picture or the pack's
    // icon file), or empty without an icon.
    QString iconPath() const { return m_iconPath; }
    bool isIconLoading() const { return m_iconLoading; }

private:
    void setHighlighted(bool highlighted);

    StampManager &m_manager;
    std::shared_ptr<StampModel> m_pack;
    QLabel *m_stampIMView;
    QLabel *m_nameLabel;
    QPushButton *m_button;
    QString m_iconPath;
    bool m_iconLoading = false;
    quint64 m_generation = 0;
};
