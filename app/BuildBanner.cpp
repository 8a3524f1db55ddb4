#include "app/Form1.h"
#include "app/FormLayout.h"
#include "app/Twips.h"

#include <QLabel>
#include <QPixmap>

void BuildBanner(Form1 &form)
{
    form.Picture1 = new QLabel(&form);
    form.Picture1->setObjectName(QStringLiteral("Picture1"));
    form.Picture1->setGeometry(TwipsRect(0, 0, 9015, 1455));
    form.Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form.Picture1->setPixmap(QPixmap(QStringLiteral(":/app/banner.png")));
}
