// The member window's two toolbars: signed in the account picture, the
// cloud title with the how-to help, sort, refresh and search; signed out
// the cloud title alone.

#include "app/member/window/OrvoMemberWindowController.h"

#include "app/cloud/views/CloudFileListView.h"
#include "app/member/window/SortButtonView.h"
#include "app/shell/widgets/InterfaceImage.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

namespace {

// translate() returns the key itself when no translation is installed, so each key doubles as the
// English text.
QString localized(const char *key)
{
    return QCoreApplication::translate("Localizable", key);
}

QIcon iconOf(const char *name)
{
    return QIcon(QPixmap::fromImage(shell::InterfaceImage::named(QString::fromLatin1(name))));
}

// A flexible space between items.
void addStretch(QToolBar *bar)
{
    auto *stretch = new QWidget(bar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The spacer's action has an empty name, so toolbarItems() reports it as "".
    bar->addWidget(stretch)->setObjectName(QString());
}

// Adds `view` as the item `identifier`: the item and the view carry the
// identifier as their names, and its localised text as their tool tip.
void addItem(QToolBar *bar, QWidget *view, const char *identifier, bool tip = true)
{
    const QString name = QString::fromLatin1(identifier);
    view->setObjectName(name);
    QAction *item = bar->addWidget(view);
    item->setObjectName(name);
    if (!tip) return;
    item->setToolTip(localized(identifier));
    view->setToolTip(localized(identifier));
    // A name the caller has already set for screen readers is kept; only an empty one is filled
    // in.
    if (view->accessibleName().isEmpty()) view->setAccessibleName(localized(identifier));
}

} // namespace

// Builds one bar for `mode` and docks it at the top of the window. The signed-out path returns
// before the member pointers to the how-to, account, sort and search widgets are assigned, so they
// change only when a signed-in bar is built.
QToolBar *OrvoMemberWindowController::makeToolbar(int mode)
{
    auto *bar = new QToolBar(m_window);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setObjectName(mode == SignedIn ? QStringLiteral("Orvocloud Login Toolbar")
                                        : QStringLiteral("Orvocloud Unlogin Toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_window->addToolBar(Qt::TopToolBarArea, bar);

    // The cloud title, with the how-to help while signed in.
    auto *cloud = new QWidget(bar);
    cloud->setFixedSize(120, 22);
    auto *row = new QHBoxLayout(cloud);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(localized("Orvo Cloud"), cloud);
    title->setAlignment(Qt::AlignCenter);
    // Stretch 1 gives the title all of the fixed 120 px that the how-to button, when present,
    // doesn't take.
    row->addWidget(title, 1);

    if (mode == SignedOut) {
        addStretch(bar);
        addItem(bar, cloud, "Orvo Cloud");
        addStretch(bar);
        return bar;
    }

    // The button lives inside the title widget, not on the bar itself, so it has no action of its
    // own and toolbarItems() doesn't list it.
    m_howtoItem = new QToolButton(cloud);
    m_howtoItem->setObjectName(QStringLiteral("howtoItem"));
    m_howtoItem->setAccessibleName(localized("How To"));
    m_howtoItem->setToolTip(localized("How To"));
    m_howtoItem->setIcon(iconOf("icon_howto"));
    m_howtoItem->setIconSize(QSize(18, 18));
    m_howtoItem->setAutoRaise(true);
    row->addWidget(m_howtoItem);
    connect(m_howtoItem, &QToolButton::clicked, this, &OrvoMemberWindowController::onHowtoBtnClicked);

    m_accountItem = new QToolButton(bar);
    m_accountItem->setFixedSize(36, 36);
    m_accountItem->setIconSize(QSize(36, 36));
    m_accountItem->setAutoRaise(true);
    connect(m_accountItem, &QToolButton::clicked, this, &OrvoMemberWindowController::onAccountBtnClicked);
    addItem(bar, m_accountItem, "Account");
    // The 36 px account button and this 200 px gap take about as much room as the 40 px refresh
    // button and the 200 px search field opposite, which keeps the title near the middle between
    // the two stretches.
    auto *space = new QWidget(bar);
    space->setFixedSize(200, 20);
    addItem(bar, space, "spaceItem", false);
    addStretch(bar);
    addItem(bar, cloud, "Orvo Cloud");
    addStretch(bar);

    m_sortButton = new SortButtonView(bar);
    m_sortButton->setSortBlock([this] {
        // The list is looked up at the time of the click, so the button can exist before there is
        // a list and then does nothing.
        if (m_cloudFileListView) m_cloudFileListView->sort();
    });
    addItem(bar, m_sortButton, "Sort");

    auto *refresh = new QToolButton(bar);
    refresh->setFixedSize(40, 23);
    refresh->setIconSize(QSize(40, 23));
    refresh->setAutoRaise(true);
    QIcon pictures = iconOf("btn_oc_refresh01");
    // The second picture is the icon's active state, which Qt draws while the pointer is over an
    // auto-raise button.
    pictures.addPixmap(QPixmap::fromImage(shell::InterfaceImage::named(QStringLiteral("btn_oc_refresh02"))),
                       QIcon::Active);
    refresh->setIcon(pictures);
    connect(refresh, &QToolButton::clicked, this, &OrvoMemberWindowController::onRefreshBtnClicked);
    addItem(bar, refresh, "Refresh");

    m_searchField = new QLineEdit(bar);
    m_searchField->setFixedSize(200, 30);
    m_searchField->setPlaceholderText(localized("Search Project"));
    m_searchField->setClearButtonEnabled(true);
    // Not focused at set-up: only a click gives it the focus.
    m_searchField->setFocusPolicy(Qt::ClickFocus);
    // editingFinished comes on Return and also when the field loses the focus, so searchEnded()
    // can run without Return being pressed.
    connect(m_searchField, &QLineEdit::editingFinished, this, &OrvoMemberWindowController::searchEnded);
    addItem(bar, m_searchField, "Search");
    return bar;
}

QStringList OrvoMemberWindowController::toolbarItems() const
{
    // The names are the untranslated identifiers, so the result is the same in any language. A
    // signed-in bar gives "Account", "spaceItem", "", "Orvo Cloud", "", "Sort", "Refresh",
    // "Search"; without a bar the list is empty.
    QStringList items;
    if (QToolBar *bar = toolbar())
        for (QAction *item : bar->actions()) items << item->objectName();
    return items;
}
