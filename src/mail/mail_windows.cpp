/*
 * Lists the E-mail Client as the one child window this module registers.
 */
#include "mail_windows.h"

#include "frm_email_client.h"

ChildWindowTable mailWindows() {
    return {{QStringLiteral("EmailClientEvent"), TFrmEmailClient::className(), &TFrmEmailClient::create,
             TFrmEmailClient::HelpTopic}};
}
