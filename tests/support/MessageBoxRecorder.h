#pragma once

#include "app/uMessageBox.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// While it lives, the program's message boxes are not shown: every one is kept here in the order
// asked and answered at once; the handler it replaced comes back when it goes. Header-only, so
// that the test support library needs no link to the program; a test that uses it links the app
// library anyway.
class TMessageBoxRecorder
{
public:
    TMessageBoxRecorder()
    {
        FPrevious = SetMessageBoxHandler([this](QWidget *, const TMessageBoxRequest &Request) {
            Requests.append(Request);
            if (OnBox)
                OnBox(Request);
            // Read after OnBox, which may change the answer.
            return AnswerOk;
        });
    }
    ~TMessageBoxRecorder() { SetMessageBoxHandler(FPrevious); }
    TMessageBoxRecorder(const TMessageBoxRecorder &) = delete;
    TMessageBoxRecorder &operator=(const TMessageBoxRecorder &) = delete;

    // The texts of the boxes in order: of all of them, or of one kind.
    QStringList Texts(std::optional<TMessageBoxKind> Kind = std::nullopt) const
    {
        QStringList Result;
        for (const TMessageBoxRequest &Request : Requests)
            if (!Kind || Request.Kind == *Kind)
                Result.append(Request.Text);
        return Result;
    }

    QList<TMessageBoxRequest> Requests;
    // The answer to every box: OK, or Cancel when false.
    bool AnswerOk = true;
    // Runs for each box, once it is kept and while it is "up".
    std::function<void(const TMessageBoxRequest &)> OnBox;

private:
    TMessageBoxHandler FPrevious;
};
