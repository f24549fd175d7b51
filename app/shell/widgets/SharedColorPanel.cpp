/*
 * Creates the shared colour dialog on the first call and returns that same dialog afterwards.
 */
#include "app/shell/widgets/SharedColorPanel.h"

#include "app/model/editor/GeneralModel.h"

#include <QtWidgets/QColorDialog>

QColorDialog &SharedColorPanel::shared()
{
    // Held by pointer and without a parent, so no destructor runs at static teardown, when the
    // application object may be gone.
    static QColorDialog *panel = [] {
        auto *dialog = new QColorDialog;
        dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons
                           | QColorDialog::DontUseNativeDialog);
        dialog->setModal(false);
        QObject::connect(dialog, &QColorDialog::finished, dialog,
                         [] { GeneralModel::shared().setColorPickerScenario(0); });
        return dialog;
    }();
    return *panel;
}
