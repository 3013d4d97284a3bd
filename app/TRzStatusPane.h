#pragma once

#include <QLabel>

// A pane of the status bar: one line of plain text, laid out left to right whatever letter it
// begins with, as the grids lay out their cells. A label lays a line out by its first letter that
// has a direction, so a progress line that begins with a Hebrew or Arabic file name would read
// "txt: 15.0 % (14.5 kb/sec) - 00:00:12.שלום": the figures turned around and glued to the name.
// What does not fit is cut at the right edge.
class TRzStatusPane : public QLabel
{
    Q_OBJECT

public:
    explicit TRzStatusPane(QWidget *Parent = nullptr);

protected:
    void paintEvent(QPaintEvent *Event) override;
};
