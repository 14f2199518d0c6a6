/*
 * Drives the picture chooser and the permission manager without a user or a real device. The
 * chooser tests start pickImage(), find the dialog it opens among the top-level widgets, then
 * accept or reject it and await the future. The permission table swaps in a platform whose status
 * and answer come from the row, and counts how often the user would be asked.
 */
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include "core/utils/permission_manager.h"
#include "test_support.h"
#include "ui/helper/pick_image.h"

class TestPickImageAndPermissions : public QObject
{
    Q_OBJECT

    static QFileDialog *openDialog()
    {
        QFileDialog *found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        });
        // Null when no dialog became visible within qWaitFor's default of five seconds; callers
        // check for that before using it.
        return found;
    }

private Q_SLOTS:
    // A native dialog is no visible QFileDialog widget, so openDialog() would not find it.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void choosingAPictureGivesItsPath()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("logo.png"));
        QImage(4, 4, QImage::Format_RGB32).save(file);
        auto future = pickImage();
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialog->selectFile(file);
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        QCOMPARE(await(future), std::optional<QString>(file));
    }

    void cancellingGivesNone()
    {
        auto future = pickImage();
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialog->reject();
        QCOMPARE(await(future), std::optional<QString>());
    }

    void permissions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("afterAsking");
        using S = PermissionStatus;
        QTest::newRow("granted") << int(S::granted) << int(S::granted) << true << false << true;
        QTest::newRow("limited") << int(S::limited) << int(S::granted) << true << false << true;
        QTest::newRow("provisional") << int(S::provisional) << int(S::granted) << true << false << true;
        QTest::newRow("denied, then granted") << int(S::denied) << int(S::granted) << false << true << true;
        // Limited access already held counts as granted, but limited as the answer to a request
        // does not.
        QTest::newRow("denied, then limited") << int(S::denied) << int(S::limited) << false << true << false;
        QTest::newRow("restricted") << int(S::restricted) << int(S::restricted) << false << true << false;
        QTest::newRow("permanently denied") << int(S::permanentlyDenied) << int(S::permanentlyDenied) << false << true
                                            << false;
    }
    void permissions()
    {
        QFETCH(int, status);
        QFETCH(int, answer);
        QFETCH(bool, granted);
        QFETCH(bool, asks);
        QFETCH(bool, afterAsking);
        int requests = 0;
        // The platform is shared by the whole process, and these lambdas refer to locals of this
        // call.
        PermissionManager::setPlatform({[&](AppPermission) { return PermissionStatus(status); },
                                        [&](AppPermission) {
                                            ++requests;
                                            return QtFuture::makeReadyFuture(PermissionStatus(answer));
                                        }});
        QCOMPARE(await(PermissionManager::isPermissionGranted(AppPermission::bluetoothScan)), granted);
        QCOMPARE(await(PermissionManager::askForPermission(AppPermission::bluetoothScan)), afterAsking);
        // Counts over both calls: looking up the status never asks, and askForPermission asks once
        // at most, and not at all when access is already held.
        QCOMPARE(requests, asks ? 1 : 0);
        PermissionManager::setPlatform(PermissionManager::desktopPlatform());
        QVERIFY(await(PermissionManager::askForPermission(AppPermission::bluetoothConnect)));
    }
};

QTEST_MAIN(TestPickImageAndPermissions)
#include "tst_pick_image_and_permissions.moc"
