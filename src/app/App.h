#pragma once

#include <QObject>

// The application object: it owns the shared menu bar for the run and checks, when it opens,
// that the volume has the default login picture at all.
class App : public QObject {
    Q_OBJECT
public:
    App();

    // True when the program may go on; otherwise the refusal is on its way and quit follows.
    bool Event_Open();
};
