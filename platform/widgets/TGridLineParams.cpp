/*
 * Resolves each grid line colour, using the application palette's Mid role for the dark lines and
 * its Light role for the bright edge while the stored colour is invalid.
 */
#include "platform/widgets/TGridLineParams.h"

#include <QGuiApplication>
#include <QPalette>

QColor TGridLineParams::GetDarkColor() const
{
    return DarkColor.isValid() ? DarkColor : QGuiApplication::palette().color(QPalette::Mid);
}

QColor TGridLineParams::GetBrightColor() const
{
    return BrightColor.isValid() ? BrightColor : QGuiApplication::palette().color(QPalette::Light);
}
