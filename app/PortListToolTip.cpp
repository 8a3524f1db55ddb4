#include "app/PortListToolTip.h"

#include "app/Form1.h"

#include <QAbstractItemModel>
#include <QComboBox>

void ShowSelectedPortAsToolTip(const Form1 &form)
{
    QComboBox *list = form.com;
    const auto follow = [list] {
        const int index = list->currentIndex();
        list->setToolTip(index < 0 ? QString() : list->itemData(index, Qt::ToolTipRole).toString());
    };
    // An entry's tooltip may be set after the entry is added and selected.
    QObject::connect(list, &QComboBox::currentIndexChanged, list, follow);
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list, follow);
}
