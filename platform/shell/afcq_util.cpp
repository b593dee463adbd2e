// The shell's helpers for dialogs (see afcq_util.h).
#include "platform/shell/afcq_util.h"

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/kui_frame.h"
#include "platform/thr/thr.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>

#include <deque>

namespace {

MEM_INITIALIZER s_mem_initializer("SHELL");

std::deque<QStringList>& file_dialog_answers() {
    static std::deque<QStringList> s_answers;
    return s_answers;
}

// Known file types and their icon numbers; any other type shares one.
struct AFCQ_FILE_TYPE_ICON {
    const char* type;
    int icon;
};
constexpr AFCQ_FILE_TYPE_ICON s_file_type_icons[] = {
    {"kpf", 101}, {"ksf", 102}, {"kar", 103}, {"v", 104},   {"vhd", 105},  {"tcl", 106},
    {"sdc", 107}, {"csv", 108}, {"txt", 109}, {"rpt", 110}, {"ksys", 111}, {"pbip", 112},
};
constexpr int AFCQ_OTHER_FILE_TYPE_ICON = 100;

}  // namespace

QString afcq_create_filter(QString const& label, QStringList const& file_types) {
    QStringList patterns;
    for (QString type : file_types) {
        if (type.startsWith("*.")) type.remove(0, 2);
        if (type.startsWith('.')) type.remove(0, 1);
        if (!type.isEmpty()) patterns << "*." + type;
    }
    if (patterns.isEmpty()) patterns << "*";
    return label + " (" + patterns.join(' ') + ")";
}

QIcon afcq_get_icon(int number) {
    static QHash<int, QIcon> s_icons;
    auto const found = s_icons.constFind(number);
    if (found != s_icons.constEnd()) return *found;
    // A frame in a colour of the number, and its 32 bits as dark and light
    // pixels inside: no two numbers give the same picture.
    QImage image(16, 16, QImage::Format_ARGB32);
    unsigned const bits = static_cast<unsigned>(number);
    QColor const frame = QColor::fromHsv(int((bits * 47u) % 360u), 160, 200);
    image.fill(frame);
    for (int bit = 0; bit < 32; ++bit) {
        bool const on = ((bits >> bit) & 1u) != 0;
        int const x = 2 + (bit % 6) * 2, y = 2 + (bit / 6) * 2;
        QRgb const rgb = on ? qRgb(20, 20, 20) : qRgb(240, 240, 240);
        image.setPixel(x, y, rgb);
        image.setPixel(x + 1, y, rgb);
    }
    QIcon const icon(QPixmap::fromImage(image));
    s_icons.insert(number, icon);
    return icon;
}

QPixmap afcq_get_picture(int number) {
    static QHash<int, QPixmap> s_pictures;
    auto const found = s_pictures.constFind(number);
    if (found != s_pictures.constEnd()) return *found;
    // The number's icon, scaled up on a white ground.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QImage const icon = afcq_get_icon(number).pixmap(16, 16).toImage();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) image.setPixel(x, y, icon.pixel(x / 3, y / 3));
    QPixmap const picture = QPixmap::fromImage(image);
    s_pictures.insert(number, picture);
    return picture;
}

QIcon afcq_get_file_type_icon(QString const& file_type) {
    QString type = file_type.toLower();
    if (type.startsWith("*.")) type.remove(0, 2);
    if (type.startsWith('.')) type.remove(0, 1);
    for (auto const& row : s_file_type_icons)
        if (type == row.type) return afcq_get_icon(row.icon);
    return afcq_get_icon(AFCQ_OTHER_FILE_TYPE_ICON);
}

void afcq_report_failed_connection(const char* what) {
    MSG_INTERNAL_ERROR::report(std::string("connection failed: ") + what, "SHELL", "platform/shell/afcq_util",
                               __LINE__);
}

QMetaObject::Connection afcq_safe_connect(QObject const* sender, const char* signal, QObject const* receiver,
                                          const char* method, Qt::ConnectionType type) {
    QMetaObject::Connection connection = QObject::connect(sender, signal, receiver, method, type);
    if (!connection) {
        // SIGNAL() and SLOT() texts start with a code digit; the name follows.
        auto const name = [](const char* text) {
            if (text == nullptr) return std::string("(null)");
            return std::string(text[0] >= '0' && text[0] <= '9' ? text + 1 : text);
        };
        std::string const what = name(signal) + " to " + name(method);
        afcq_report_failed_connection(what.c_str());
    }
    return connection;
}

AFCQ_WAIT_CURSOR::AFCQ_WAIT_CURSOR() { QApplication::setOverrideCursor(Qt::WaitCursor); }

AFCQ_WAIT_CURSOR::~AFCQ_WAIT_CURSOR() { end(); }

void AFCQ_WAIT_CURSOR::end() {
    if (!m_on) return;
    m_on = false;
    QApplication::restoreOverrideCursor();
}

bool afcq_show_help(QString const& topic) {
    // Loaded once and kept, as the shell keeps it.
    static THR_DRL_LIBRARY* const s_library = thr_drl_load("help_service");
    void* const function =
        s_library != nullptr ? thr_drl_find_function(s_library, "hlpq_dyn_show_context_impl") : nullptr;
    if (function == nullptr) {
        auto* msg = new MSG_E;
        msg->set_text(std::string("Cannot show help: ") + thr_drl_get_error());
        msg_post(msg, nullptr);
        return false;
    }
    reinterpret_cast<void (*)(const char*)>(function)(topic.toUtf8().constData());
    return true;
}

AFCQ_NATIVE_FILE_DLG::AFCQ_NATIVE_FILE_DLG(QWidget* parent, QString caption, QString directory, QString filter)
    : m_parent(parent), m_caption(std::move(caption)), m_directory(std::move(directory)) {
    if (!filter.isEmpty()) m_filters = filter.split(";;");
}

namespace {

QStringList& last_file_dialog_proposal() {
    static QStringList s_proposal;
    return s_proposal;
}

}  // namespace

QStringList afcq_last_file_dialog_proposal() { return last_file_dialog_proposal(); }

int AFCQ_NATIVE_FILE_DLG::exec() {
    kui_record_request("file_dialog " + m_caption.toStdString());
    last_file_dialog_proposal() = QStringList{m_directory, m_selected_name};
    m_selected.clear();
    auto& answers = file_dialog_answers();
    if (answers.empty()) return 0;
    m_selected = answers.front();
    answers.pop_front();
    return m_selected.isEmpty() ? 0 : 1;
}

void afcq_queue_file_dialog_answers(std::vector<QStringList> const& answers) {
    file_dialog_answers().assign(answers.begin(), answers.end());
}
