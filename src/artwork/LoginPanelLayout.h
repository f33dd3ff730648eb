#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

// Where a system generation's login window puts its parts, in the target screen's pixels: the
// framed panel of 10.5 and 10.6, or the user list of 10.7 and later. Only the logo place stands
// for something the system really does; the rest is a schematic of our own, enough to judge a
// picture and a logo against it.
class LoginPanelLayout {
public:
    enum class Kind { Panel, UserList };

    struct Field {
        QRectF box;
        QString label; // beside the box on the panel, inside it (greyed) on the user list
    };
    struct Button {
        QRectF box;
        QString text;
    };

    static LoginPanelLayout forSystem(qint32 code, QSize screen);

    // Pixels a point: a Retina-size target (at least 2560 x 1600) draws everything twice as large.
    static qreal scaleFor(QSize screen);

    Kind kind = Kind::Panel;
    qreal scale = 1;
    // The logo is drawn centred on this place, at its own size in points.
    QRectF logoPlace;
    QRectF panel;             // the panel's frame; empty on the user list
    QVector<QRectF> userTiles; // the user list's pictures; the first is the one chosen
    QVector<QRectF> userNames;
    QVector<Field> fields;
    QVector<Button> buttons;
};
