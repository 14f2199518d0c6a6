#pragma once

#include <QWidget>

// The root widget of the main window. For now it shows the home placeholder;
// the route table and the app-wide holders come with the app shell.
class POS : public QWidget
{
    Q_OBJECT
public:
    explicit POS(QWidget *parent = nullptr);
};
