/*
 * Builds the text shown to the user: where the damaged copy went, each unrecovered item on its own
 * bulleted line or a note that nothing was lost, then a password warning unless password is Kept.
 */
#include "settings_load_report.h"

using namespace Qt::StringLiterals;

QString SettingsLoadReport::message() const {
    QString text = u"The settings file was damaged. Quillory recovered what could be read and kept the "
                   u"damaged file as \"%1\"."_s.arg(damagedCopy);
    if (lost.isEmpty())
        text += u"\n\nNothing was lost."_s;
    else
        text += u"\n\nCould not be recovered:\n- "_s + lost.join(u"\n- "_s);
    if (password == Password::Lost)
        text += u"\n\nThe start-up password was lost: password protection was lost and must be set again."_s;
    else if (password == Password::MaybeLost)
        text += u"\n\nIf a start-up password was set, it was lost: password protection was lost and must be "
                u"set again."_s;
    return text;
}
