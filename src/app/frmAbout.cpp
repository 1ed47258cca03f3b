#include "app/frmAbout.h"

#include "app/UiArt.h"
#include "app/UiKeyboard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVersionNumber>

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Corvane "));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picIcon"));
    picture->setPixmap(UiArt::seal(112));
    picture->setFixedSize(112, 112);
    picture->setAccessibleName(QStringLiteral("Quillmark seal"));

    lblTitle0 = new QLabel(QStringLiteral("Quillmark"), this);
    lblTitle0->setObjectName(QStringLiteral("lblTitle(0)"));
    QFont titleFont(QStringLiteral("Serif"));
    titleFont.setPointSize(22);
    titleFont.setBold(true);
    lblTitle0->setFont(titleFont);
    lblTitle0->setStyleSheet(QStringLiteral("color: #1f3a5f;"));

    lblTitle1 = new QLabel(QStringLiteral("Version"), this);
    lblTitle1->setObjectName(QStringLiteral("lblTitle(1)"));
    lblTitle1->setStyleSheet(QStringLiteral("color: #4a4030;"));

    auto* credit = new QTextEdit(this);
    credit->setObjectName(QStringLiteral("lblDescription"));
    credit->setAccessibleName(QStringLiteral("About Quillmark"));
    credit->setReadOnly(true);
    credit->setFrameShape(QFrame::NoFrame);
    credit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    credit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    credit->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: #2b2b2b; }"));
    credit->setPlainText(
        QStringLiteral("Computes the interest owed on back pay, pay period by pay period, at the quarterly "
                       "IRS overpayment rates, compounded daily.\n\n"
                       "Written for the payroll and personnel offices of Corvane."));
    for (QTextBlock b = credit->document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat f = b.blockFormat();
        f.setAlignment(Qt::AlignCenter);
        c.setBlockFormat(f);
    }
    credit->document()->setDocumentMargin(2);
    credit->document()->setTextWidth(372);
    credit->setFixedSize(376, static_cast<int>(credit->document()->size().height()) + 6);

    auto* line1 = new QFrame(this); // Line1(1) over Line1(0): grey over white
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);

    lblWarning = new QLabel(this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    lblWarning->setText(QStringLiteral("Quillmark was written by Corvane for use by federal agencies in computing "
                                       "interest on back pay under the Back Pay Act (5 U.S.C. 5596) and the "
                                       "back pay regulations (5 CFR 550.801 ff.). Each computation should be "
                                       "reviewed by the agency's payroll office before payment."));
    QFont small = lblWarning->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblWarning->setFont(small);
    lblWarning->setStyleSheet(QStringLiteral("color: #4a4a4a;"));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdOK->setMinimumWidth(96);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes the box as OK does.
    UiKeys::setEscapeButton(this, cmdOK);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(lblTitle0, 0, Qt::AlignHCenter);
    titles->addWidget(lblTitle1, 0, Qt::AlignHCenter);
    titles->addSpacing(8);
    titles->addWidget(credit, 0, Qt::AlignHCenter);

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(titles, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    bottom->addWidget(lblWarning, 1);
    bottom->addWidget(cmdOK, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(line1);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lblWarning->setFixedWidth(400);

    // Load: centred, and the version of this build.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.CenterForm();
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(QUILLMARK_VERSION));
    lblTitle1->setText(
        QStringLiteral("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
    cmdOK->setFocus();
}

void frmAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    UiArt::paintBackdrop(p, rect(), 0, false);
}
