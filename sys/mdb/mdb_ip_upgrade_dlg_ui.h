// The form of the IP upgrade dialog: its widgets and layouts, built by
// setupUi on the dialog and given their texts by retranslateUi (translation
// context "mdb_ip_upgrade_dlg"). Written as a form class by hand because the
// list's view takes a constructor argument that a form file cannot pass.
#pragma once

#include "sys/mdb/mdb_ip_upgrade_tree_view.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

// Builds the whole window in one pass: setupUi creates the widgets top to bottom into a one-column
// grid, then ends by calling retranslateUi, which writes to the widgets just made. The grid stacks
// an introduction, a rule, a splitter with the list on the left and the details on the right, and
// a block of buttons and notes. The members are the handles through which the dialog's code
// reaches those widgets; they hold no value until setupUi has run. The form connects no signals
// and deletes nothing, since the widgets belong to the dialog through Qt's parent links.
class Ui_mdb_ip_upgrade_dlg {
  public:
    // Installed as the dialog's own layout. Row 0 holds the introduction, row 1 the rule, row 2
    // the splitter and row 3 the buttons with the notes below them.
    QGridLayout* gridLayout;
    QVBoxLayout* m_description_requirement_vlayout;
    QLabel* m_description_label;
    QLabel* m_requirement_label;
    QFrame* line;
    QSplitter* m_ip_description_splitter;
    QWidget* verticalLayoutWidget_3;
    QVBoxLayout* m_ip_vlayout;
    // Used only to set the two filter buttons side by side: they are the label and the field of
    // the same row 0.
    QFormLayout* m_filter_layout;
    QRadioButton* m_ip_filter_all_radio_button;
    QRadioButton* m_ip_filter_must_upgrade_radio_button;
    MDB_IP_UPGRADE_TREE_VIEW* m_ip_tree_view;
    QWidget* verticalLayoutWidget_2;
    QVBoxLayout* m_ip_description_vlayout;
    QHBoxLayout* m_hidden_space_purpose_hlayout;
    // With the line edit next to it, takes up height but no width; neither is meant for input, as
    // setupUi disables the edit and denies both the focus.
    QRadioButton* m_hidden_space_purpose_radio_button;
    QLineEdit* m_hidden_space_purpose_line_edit;
    QScrollArea* m_more_info_scroll_area;
    // Created without a parent; it passes to the scroll area when setupUi hands it over with
    // setWidget.
    QWidget* scrollAreaWidgetContents;
    QVBoxLayout* verticalLayout_2;
    QLabel* m_ip_manual_upgrade_label;
    QPushButton* m_upgrade_in_editor_button;
    QLabel* m_ip_description_label;
    QLabel* m_ip_description_info_label;
    QLabel* m_ip_file_label;
    QHBoxLayout* horizontalLayout;
    // Gets neither an icon nor a text in this form, only its place to the left of the file
    // details.
    QToolButton* m_ip_message_icon;
    QLabel* m_ip_file_info_label;
    QSpacerItem* verticalSpacer;
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout_2;
    QSpacerItem* horizontalSpacer;
    QHBoxLayout* bottom_button_hlayout;
    QPushButton* m_upgrade_button;
    QPushButton* m_close_button;
    QPushButton* m_help_button;
    QVBoxLayout* m_warning_recommand_vlayout;
    QLabel* m_ip_versioning_note;
    QLabel* m_warning_label;
    QLabel* m_recommand_label;
    // Holds a link whose target is a plain word rather than a web address, so a click is reported
    // through linkActivated instead of opening a browser.
    QLabel* m_generate_simulator_script_label;

    // Call once for a dialog, before any member is used: the pointers are not initialised by the
    // class, and a dialog that already has a layout would refuse a second one. Sub-layouts are
    // created without a parent and get one when they are added to an outer layout.
    void setupUi(QDialog* dlg) {
        // A name the dialog already carries is kept, so style sheet rules or lookups that rely on
        // it go on matching.
        if (dlg->objectName().isEmpty()) dlg->setObjectName(QString::fromUtf8("mdb_ip_upgrade_dlg"));
        // A starting size only; the layout can still enforce a larger minimum, and the user can
        // resize the dialog.
        dlg->resize(848, 719);
        // Sets nothing but the boldness, so family and size still come from the widget's
        // surroundings. Shared by the headings of the details panel and the first filter button.
        QFont bold;
        bold.setBold(true);
        bold.setWeight(75);
        // Lets the user copy text out of the details panel. Selection by keyboard also gives a
        // QLabel click focus, so these labels can take the focus by mouse but are not stops on the
        // Tab path.
        const Qt::TextInteractionFlags selectable =
            Qt::LinksAccessibleByMouse | Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse;

        gridLayout = new QGridLayout(dlg);
        gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
        m_description_requirement_vlayout = new QVBoxLayout();
        m_description_requirement_vlayout->setSpacing(0);
        m_description_requirement_vlayout->setObjectName(QString::fromUtf8("m_description_requirement_vlayout"));
        m_description_label = new QLabel(dlg);
        m_description_label->setObjectName(QString::fromUtf8("m_description_label"));
        m_description_label->setWordWrap(true);
        m_description_requirement_vlayout->addWidget(m_description_label);
        m_requirement_label = new QLabel(dlg);
        m_requirement_label->setObjectName(QString::fromUtf8("m_requirement_label"));
        m_requirement_label->setWordWrap(true);
        m_description_requirement_vlayout->addWidget(m_requirement_label);
        gridLayout->addLayout(m_description_requirement_vlayout, 0, 0, 1, 1);

        line = new QFrame(dlg);
        line->setObjectName(QString::fromUtf8("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        gridLayout->addWidget(line, 1, 0, 1, 1);

        m_ip_description_splitter = new QSplitter(dlg);
        m_ip_description_splitter->setObjectName(QString::fromUtf8("m_ip_description_splitter"));
        // Row 2 is the row that asks to expand in height, so extra height in the dialog goes to
        // the list and the details, while the text and button rows keep close to their own
        // heights.
        m_ip_description_splitter->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
        m_ip_description_splitter->setOrientation(Qt::Horizontal);
        // Being a child of the splitter already makes this widget a pane. The addWidget call at
        // the end of each pane's block moves it to the last place, which fixes the order: list
        // left, details right.
        verticalLayoutWidget_3 = new QWidget(m_ip_description_splitter);
        verticalLayoutWidget_3->setObjectName(QString::fromUtf8("verticalLayoutWidget_3"));
        m_ip_vlayout = new QVBoxLayout(verticalLayoutWidget_3);
        m_ip_vlayout->setSpacing(0);
        m_ip_vlayout->setObjectName(QString::fromUtf8("m_ip_vlayout"));
        // A layout installed on a widget would otherwise take its margins from the style, and the
        // pane would sit inset from the dialog's other rows.
        m_ip_vlayout->setContentsMargins(0, 0, 0, 0);
        m_filter_layout = new QFormLayout();
        m_filter_layout->setObjectName(QString::fromUtf8("m_filter_layout"));
        m_ip_filter_all_radio_button = new QRadioButton(verticalLayoutWidget_3);
        m_ip_filter_all_radio_button->setObjectName(QString::fromUtf8("m_ip_filter_all_radio_button"));
        m_ip_filter_all_radio_button->setFont(bold);
        // The button was created just above, so nothing can be connected to it yet and this check
        // reaches no slot. Code that depends on the starting filter has to read it from the
        // button.
        m_ip_filter_all_radio_button->setChecked(true);
        m_filter_layout->setWidget(0, QFormLayout::LabelRole, m_ip_filter_all_radio_button);
        // Has the same parent as the first filter button, and that alone makes the two exclusive:
        // radio buttons under one parent uncheck each other by default. Moving one to another
        // parent would let both be checked at once.
        m_ip_filter_must_upgrade_radio_button = new QRadioButton(verticalLayoutWidget_3);
        m_ip_filter_must_upgrade_radio_button->setObjectName(
            QString::fromUtf8("m_ip_filter_must_upgrade_radio_button"));
        m_filter_layout->setWidget(0, QFormLayout::FieldRole, m_ip_filter_must_upgrade_radio_button);
        m_ip_vlayout->addLayout(m_filter_layout);
        m_ip_tree_view = new MDB_IP_UPGRADE_TREE_VIEW(verticalLayoutWidget_3, 0);
        m_ip_tree_view->setObjectName(QString::fromUtf8("m_ip_tree_view"));
        // The list can be reached with Tab as well as by a click.
        m_ip_tree_view->setFocusPolicy(Qt::StrongFocus);
        m_ip_vlayout->addWidget(m_ip_tree_view);
        m_ip_description_splitter->addWidget(verticalLayoutWidget_3);

        verticalLayoutWidget_2 = new QWidget(m_ip_description_splitter);
        verticalLayoutWidget_2->setObjectName(QString::fromUtf8("verticalLayoutWidget_2"));
        m_ip_description_vlayout = new QVBoxLayout(verticalLayoutWidget_2);
        m_ip_description_vlayout->setSpacing(0);
        m_ip_description_vlayout->setObjectName(QString::fromUtf8("m_ip_description_vlayout"));
        m_ip_description_vlayout->setContentsMargins(0, 0, 0, 0);
        m_hidden_space_purpose_hlayout = new QHBoxLayout();
        m_hidden_space_purpose_hlayout->setObjectName(QString::fromUtf8("m_hidden_space_purpose_hlayout"));
        {
            // Only the top margin is to become 0, but setContentsMargins sets all four sides at
            // once, so the other three are read first and written back unchanged.
            int left = 0, top = 0, right = 0, bottom = 0;
            m_hidden_space_purpose_hlayout->getContentsMargins(&left, &top, &right, &bottom);
            m_hidden_space_purpose_hlayout->setContentsMargins(left, 0, right, bottom);
        }
        // Its parent is the right pane, not the left one, so it stays outside the exclusive group
        // of the filter buttons and cannot uncheck either of them.
        m_hidden_space_purpose_radio_button = new QRadioButton(verticalLayoutWidget_2);
        m_hidden_space_purpose_radio_button->setObjectName(QString::fromUtf8("m_hidden_space_purpose_radio_button"));
        m_hidden_space_purpose_radio_button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        // A width of 0 makes the button invisible without hiding it. A hidden widget would drop
        // out of the layout, whereas this one still counts with its height, so the row keeps a
        // strip free above the scroll area, beside the filter row of the left pane.
        m_hidden_space_purpose_radio_button->setMaximumWidth(0);
        m_hidden_space_purpose_radio_button->setMouseTracking(false);
        m_hidden_space_purpose_radio_button->setFocusPolicy(Qt::NoFocus);
        m_hidden_space_purpose_hlayout->addWidget(m_hidden_space_purpose_radio_button);
        m_hidden_space_purpose_line_edit = new QLineEdit(verticalLayoutWidget_2);
        m_hidden_space_purpose_line_edit->setObjectName(QString::fromUtf8("m_hidden_space_purpose_line_edit"));
        // Disabled, without focus and without a context menu, so that an edit 0 pixels wide can be
        // neither tabbed into nor typed in.
        m_hidden_space_purpose_line_edit->setEnabled(false);
        m_hidden_space_purpose_line_edit->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        m_hidden_space_purpose_line_edit->setMaximumWidth(0);
        m_hidden_space_purpose_line_edit->setMouseTracking(false);
        m_hidden_space_purpose_line_edit->setFocusPolicy(Qt::NoFocus);
        m_hidden_space_purpose_line_edit->setContextMenuPolicy(Qt::NoContextMenu);
        m_hidden_space_purpose_hlayout->addWidget(m_hidden_space_purpose_line_edit);
        m_ip_description_vlayout->addLayout(m_hidden_space_purpose_hlayout);

        m_more_info_scroll_area = new QScrollArea(verticalLayoutWidget_2);
        m_more_info_scroll_area->setObjectName(QString::fromUtf8("m_more_info_scroll_area"));
        // A click gives the panel the focus, for scrolling by keyboard, but Tab passes over it.
        m_more_info_scroll_area->setFocusPolicy(Qt::ClickFocus);
        // Scrolls sideways where the splitter leaves it narrower than its
        // headings and its button.
        m_more_info_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The contents follow the width of the visible area, which is what lets the wrapped labels
        // break their lines to fit when the splitter moves. Without it they would keep the fixed
        // geometry given below.
        m_more_info_scroll_area->setWidgetResizable(true);
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QString::fromUtf8("scrollAreaWidgetContents"));
        // A first geometry only; the scroll area resizes the widget as soon as it lays it out.
        scrollAreaWidgetContents->setGeometry(QRect(0, 0, 253, 525));
        verticalLayout_2 = new QVBoxLayout(scrollAreaWidgetContents);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        m_ip_manual_upgrade_label = new QLabel(scrollAreaWidgetContents);
        m_ip_manual_upgrade_label->setObjectName(QString::fromUtf8("m_ip_manual_upgrade_label"));
        m_ip_manual_upgrade_label->setFont(bold);
        m_ip_manual_upgrade_label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignBottom);
        m_ip_manual_upgrade_label->setTextInteractionFlags(selectable);
        verticalLayout_2->addWidget(m_ip_manual_upgrade_label);
        m_upgrade_in_editor_button = new QPushButton(scrollAreaWidgetContents);
        m_upgrade_in_editor_button->setObjectName(QString::fromUtf8("m_upgrade_in_editor_button"));
        m_upgrade_in_editor_button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        // Push buttons in a dialog are auto-default unless told otherwise; turned off here so that
        // Enter is not drawn to this button.
        m_upgrade_in_editor_button->setAutoDefault(false);
        verticalLayout_2->addWidget(m_upgrade_in_editor_button);
        // Shared by the two headings that follow: 3 pixels to the left, 7 pixels of space above,
        // and the text below drawn 3 pixels closer. The vertical margins add up to 7 - 3 = 4
        // pixels for each heading.
        const QString heading_style("margin-left:-3px; margin-top: 7px; margin-bottom: -3px;");
        m_ip_description_label = new QLabel(scrollAreaWidgetContents);
        m_ip_description_label->setObjectName(QString::fromUtf8("m_ip_description_label"));
        m_ip_description_label->setFont(bold);
        m_ip_description_label->setStyleSheet(heading_style);
        m_ip_description_label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignBottom);
        m_ip_description_label->setTextInteractionFlags(selectable);
        verticalLayout_2->addWidget(m_ip_description_label);
        m_ip_description_info_label = new QLabel(scrollAreaWidgetContents);
        m_ip_description_info_label->setObjectName(QString::fromUtf8("m_ip_description_info_label"));
        m_ip_description_info_label->setWordWrap(true);
        // Links in the description are opened by Qt itself in the system's browser, so
        // linkActivated is not emitted for them.
        m_ip_description_info_label->setOpenExternalLinks(true);
        m_ip_description_info_label->setTextInteractionFlags(selectable);
        verticalLayout_2->addWidget(m_ip_description_info_label);
        m_ip_file_label = new QLabel(scrollAreaWidgetContents);
        m_ip_file_label->setObjectName(QString::fromUtf8("m_ip_file_label"));
        m_ip_file_label->setFont(bold);
        m_ip_file_label->setStyleSheet(heading_style);
        m_ip_file_label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignBottom);
        m_ip_file_label->setTextInteractionFlags(selectable);
        verticalLayout_2->addWidget(m_ip_file_label);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        m_ip_message_icon = new QToolButton(scrollAreaWidgetContents);
        m_ip_message_icon->setObjectName(QString::fromUtf8("m_ip_message_icon"));
        horizontalLayout->addWidget(m_ip_message_icon);
        m_ip_file_info_label = new QLabel(scrollAreaWidgetContents);
        m_ip_file_info_label->setObjectName(QString::fromUtf8("m_ip_file_info_label"));
        m_ip_file_info_label->setWordWrap(true);
        m_ip_file_info_label->setTextInteractionFlags(selectable);
        horizontalLayout->addWidget(m_ip_file_info_label);
        verticalLayout_2->addLayout(horizontalLayout);
        // The spacer only keeps the details at the top and asks for no
        // height: the panel's height for its width adds up what its items
        // ask for, so a taller spacer made the panel scroll over nothing.
        verticalSpacer = new QSpacerItem(17, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout_2->addItem(verticalSpacer);
        // Comes after the layout has been installed and filled: QScrollArea requires the layout to
        // be there first, or the contents may not show. From here the scroll area owns the widget.
        m_more_info_scroll_area->setWidget(scrollAreaWidgetContents);
        m_ip_description_vlayout->addWidget(m_more_info_scroll_area);
        m_ip_description_splitter->addWidget(verticalLayoutWidget_2);
        gridLayout->addWidget(m_ip_description_splitter, 2, 0, 1, 1);

        verticalLayout = new QVBoxLayout();
        verticalLayout->setSpacing(9);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        // Takes all spare width to the left of the buttons and so holds them at the right edge.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_2->addItem(horizontalSpacer);
        bottom_button_hlayout = new QHBoxLayout();
        bottom_button_hlayout->setSpacing(9);
        bottom_button_hlayout->setObjectName(QString::fromUtf8("bottom_button_hlayout"));
        m_upgrade_button = new QPushButton(dlg);
        m_upgrade_button->setObjectName(QString::fromUtf8("m_upgrade_button"));
        m_upgrade_button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        // The only auto-default button among the four push buttons of this form, so it is the one
        // Enter falls to when the dialog has no other default.
        m_upgrade_button->setAutoDefault(true);
        bottom_button_hlayout->addWidget(m_upgrade_button);
        m_close_button = new QPushButton(dlg);
        m_close_button->setObjectName(QString::fromUtf8("m_close_button"));
        m_close_button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        // As with Help below, Space presses this button when it has the focus, while Enter is
        // passed on to the dialog and its default button.
        m_close_button->setAutoDefault(false);
        bottom_button_hlayout->addWidget(m_close_button);
        m_help_button = new QPushButton(dlg);
        m_help_button->setObjectName(QString::fromUtf8("m_help_button"));
        m_help_button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        m_help_button->setAutoDefault(false);
        bottom_button_hlayout->addWidget(m_help_button);
        horizontalLayout_2->addLayout(bottom_button_hlayout);
        verticalLayout->addLayout(horizontalLayout_2);
        m_warning_recommand_vlayout = new QVBoxLayout();
        m_warning_recommand_vlayout->setSpacing(0);
        m_warning_recommand_vlayout->setObjectName(QString::fromUtf8("m_warning_recommand_vlayout"));
        m_ip_versioning_note = new QLabel(dlg);
        m_ip_versioning_note->setObjectName(QString::fromUtf8("m_ip_versioning_note"));
        // Not wrapped, unlike the labels around it, so the full length of its line, in the current
        // translation, counts towards the dialog's minimum width.
        m_warning_recommand_vlayout->addWidget(m_ip_versioning_note);
        // Full width, and at least the height the text asks for, so neither red notice is squeezed
        // when the dialog is made smaller. A new policy has height-for-width off; setWordWrap,
        // called after it on both labels, turns it on again.
        const QSizePolicy warning_policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        m_warning_label = new QLabel(dlg);
        m_warning_label->setObjectName(QString::fromUtf8("m_warning_label"));
        m_warning_label->setSizePolicy(warning_policy);
        m_warning_label->setStyleSheet(QString::fromUtf8("color: red;"));
        m_warning_label->setWordWrap(true);
        m_warning_recommand_vlayout->addWidget(m_warning_label);
        m_recommand_label = new QLabel(dlg);
        m_recommand_label->setObjectName(QString::fromUtf8("m_recommand_label"));
        m_recommand_label->setSizePolicy(warning_policy);
        m_recommand_label->setStyleSheet(QString::fromUtf8("color: red;"));
        m_recommand_label->setWordWrap(true);
        m_warning_recommand_vlayout->addWidget(m_recommand_label);
        m_generate_simulator_script_label = new QLabel(dlg);
        m_generate_simulator_script_label->setObjectName(QString::fromUtf8("m_generate_simulator_script_label"));
        m_generate_simulator_script_label->setWordWrap(true);
        // Keyboard access to links gives the label strong focus, so Tab reaches the link and Enter
        // follows it. The text itself is not selectable, unlike in the details panel.
        m_generate_simulator_script_label->setTextInteractionFlags(Qt::LinksAccessibleByKeyboard |
                                                                   Qt::LinksAccessibleByMouse);
        m_warning_recommand_vlayout->addWidget(m_generate_simulator_script_label);
        verticalLayout->addLayout(m_warning_recommand_vlayout);
        gridLayout->addLayout(verticalLayout, 3, 0, 1, 1);

        // Must stay behind the last widget created, since it writes through the members without
        // checking them.
        retranslateUi(dlg);
        // The dialog connects its slots itself: no slot name matches an object
        // name, so an automatic connection would connect nothing and warn of
        // every slot named on_...
    }

    // Can be called again after a change of language, but it also empties the description and the
    // file details, which are filled in at run time. A caller that repeats it has to fill those
    // two labels again for the selected component.
    void retranslateUi(QDialog* dlg) {
        // The context has to match the one in the translation files exactly, and the English text
        // is the key. Where no translation is found the English text itself is returned, so
        // changing a word here also drops its translations. Literals split over several lines are
        // joined by the compiler and form one key.
        auto tr = [](const char* text) { return QCoreApplication::translate("mdb_ip_upgrade_dlg", text, nullptr); };
        dlg->setWindowTitle(tr("Upgrade IP Components"));
        m_description_label->setText(
            tr("The following IP components are used in your design. Kelvo recommends that you upgrade outdated "
               "components to the latest version."));
        m_requirement_label->setText(
            tr("IP Upgrade requires the IP component's .kip, .ip, or .ksys file within the original file "
               "structure."));
        m_ip_filter_all_radio_button->setText(tr("All"));
        m_ip_filter_must_upgrade_radio_button->setText(tr("Must Upgrade"));
        m_hidden_space_purpose_radio_button->setText(QString());
        m_ip_manual_upgrade_label->setText(tr("Manual Upgrade"));
        m_upgrade_in_editor_button->setText(tr("Upgrade in Editor"));
        m_ip_description_label->setText(tr("Description"));
        // Starts empty, as does the file text below; their contents depend on the component shown
        // and are not translated here.
        m_ip_description_info_label->setText(QString());
        m_ip_file_label->setText(tr("File"));
        m_ip_message_icon->setText(QString());
        m_ip_file_info_label->setText(QString());
        m_upgrade_button->setToolTip(
            tr("Perform upgrade on selected IP component will produce a 'ip_upgrade_port_diff_reports' folder next "
               "to the project file with Port Diff Reports."));
        m_upgrade_button->setText(tr("Auto Upgrade"));
        m_close_button->setText(tr("Close"));
        m_help_button->setText(tr("Help"));
        m_ip_versioning_note->setText(
            tr("Note: The IP versioning uses the X.Y.Z. scheme. The IP version may not match the version of "
               "Velmora."));
        m_warning_label->setText(tr("Warning: Upgrading IP components changes your design files."));
        m_recommand_label->setText(
            tr("Kelvo recommends archiving your design in the version of Velmora that it was created with before "
               "upgrading IP components."));
        // The href is part of the text to translate, and it is the string linkActivated delivers.
        // A translation has to leave it unchanged for code that compares it to recognise the
        // click. The label detects the markup by itself and shows it as rich text.
        m_generate_simulator_script_label->setText(
            tr("<html><head/><body><p><a href=\"generate_simulator_script_for_ip\"><span style=\" "
               "text-decoration: underline; color:#0000ff;\">Generate Simulator Script for IP</span></a>: "
               "Generate a combined simulation script for all IP in your Velmora Sarnet project.</p></body></html>"));
    }
};
