#include "ui/screens/home/app_bar/signed_in_user.h"

#include "core/session/session.h"

const User *signedInUser()
{
    const auto &session = Session::process().user;
    return session && session->user ? &*session->user : nullptr;
}

AppImageOptions signedInUserPicture(double width)
{
    const QString placeholder = QStringLiteral("assets/images/temp_user.svg");
    AppImageOptions picture{.width = width, .circle = true, .placeholder = placeholder};
    const User *user = signedInUser();
    if (user && user->image && !user->image->isEmpty())
        picture.image = *user->image;
    else
        picture.imagePath = placeholder;
    return picture;
}
