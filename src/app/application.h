#pragma once
// The application object: exceptions that reach the event loop are swallowed, so one failing
// handler never takes the program down.
#include <QApplication>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
