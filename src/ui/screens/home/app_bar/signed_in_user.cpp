/*
 * Reads the signed-in user out of the session and prepares the options of the matching picture.
 */
#include "ui/screens/home/app_bar/signed_in_user.h"

#include "core/session/session.h"

const User *signedInUser(const Session &session)
{
    const auto &user = session.user;
    // Two levels may be empty. The result points into the session, so use it at once.
    return user && user->user ? &*user->user : nullptr;
}

AppImageOptions signedInUserPicture(const Session &session, double width)
{
    const QString placeholder = QStringLiteral("assets/images/temp_user.svg");
    AppImageOptions picture{.width = width, .circle = true, .placeholder = placeholder};
    const User *user = signedInUser(session);
    // An empty image text counts as no picture.
    if (user && user->image && !user->image->isEmpty())
        picture.image = *user->image;
    else
        picture.imagePath = placeholder;
    return picture;
}
