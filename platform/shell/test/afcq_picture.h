// A dialog as a user sees it: rendered offscreen into a PNG in the build
// folder, and checked to show something and to hold every named control
// visible inside itself (by geometry, not by pixels).
//
//     afcq_expect_picture(dialog, "archive_dlg", {ui.ok_button, ui.name_edit}, AFCQ_TEST_PICTURE_DIR);
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

// Shows `dialog` (without a modal loop), saves "<folder>/<name>.png" and
// checks it; the saved path, or "" when it could not be written.
inline std::string afcq_expect_picture(QWidget& dialog, std::string const& name,
                                       std::vector<QWidget const*> const& controls, std::string const& folder) {
    dialog.show();
    QApplication::processEvents();
    QImage const image = dialog.grab().toImage();
    EXPECT_FALSE(image.isNull()) << name;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 8; y += 2)
        for (int x = 0; x < image.width() && colours.size() < 8; x += 2) colours.insert(image.pixel(x, y));
    EXPECT_GE(colours.size(), 3) << name << ": the picture is blank";
    QRect const inside = dialog.rect();
    for (QWidget const* control : controls) {
        EXPECT_NE(control, nullptr) << name;
        if (control == nullptr) continue;
        std::string const which =
            name + ": " + control->objectName().toStdString() + " (" + control->metaObject()->className() + ")";
        EXPECT_TRUE(control->isVisibleTo(&dialog)) << which;
        QRect const at(control->mapTo(&dialog, QPoint(0, 0)), control->size());
        EXPECT_FALSE(at.isEmpty()) << which;
        EXPECT_TRUE(inside.contains(at)) << which << " lies outside the dialog";
    }
    QDir().mkpath(QString::fromStdString(folder));
    // Written under a name of this process first, so that runs side by side
    // never leave a half-written picture.
    std::string const path = folder + "/" + name + ".png";
    QString const partial = QString::fromStdString(path) + "." + QString::number(QCoreApplication::applicationPid());
    bool const saved = image.save(partial, "PNG") && std::rename(partial.toLocal8Bit().constData(), path.c_str()) == 0;
    EXPECT_TRUE(saved) << path;
    dialog.hide();
    return saved ? path : std::string();
}
