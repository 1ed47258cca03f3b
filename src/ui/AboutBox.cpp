#include "ui/AboutBox.h"

#include "ui/UiArt.h"
#include "ui/UiKeyboard.h"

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

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Corvane "));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picIcon"));
    picture->setPixmap(UiArt::seal(112));
    picture->setFixedSize(112, 112);
    picture->setAccessibleName(QStringLiteral("Quillmark seal"));

    productLabel = new QLabel(QStringLiteral("Quillmark"), this);
    productLabel->setObjectName(QStringLiteral("lblTitle(0)"));
    QFont titleFont(QStringLiteral("Serif"));
    titleFont.setPointSize(22);
    titleFont.setBold(true);
    productLabel->setFont(titleFont);
    productLabel->setStyleSheet(QStringLiteral("color: #1f3a5f;"));

    versionLabel = new QLabel(QStringLiteral("Version"), this);
    versionLabel->setObjectName(QStringLiteral("lblTitle(1)"));
    versionLabel->setStyleSheet(QStringLiteral("color: #4a4030;"));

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

    warningLabel = new QLabel(this);
    warningLabel->setObjectName(QStringLiteral("lblWarning"));
    warningLabel->setWordWrap(true);
    warningLabel->setText(QStringLiteral("Quillmark was written by Corvane for use by federal agencies in computing "
                                       "interest on back pay under the Back Pay Act (5 U.S.C. 5596) and the "
                                       "back pay regulations (5 CFR 550.801 ff.). Each computation should be "
                                       "reviewed by the agency's payroll office before payment."));
    QFont small = warningLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    warningLabel->setFont(small);
    warningLabel->setStyleSheet(QStringLiteral("color: #4a4a4a;"));

    okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    okButton->setMinimumWidth(96);
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes the box as OK does.
    UiKeys::setEscapeButton(this, okButton);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(productLabel, 0, Qt::AlignHCenter);
    titles->addWidget(versionLabel, 0, Qt::AlignHCenter);
    titles->addSpacing(8);
    titles->addWidget(credit, 0, Qt::AlignHCenter);

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(titles, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    bottom->addWidget(warningLabel, 1);
    bottom->addWidget(okButton, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(line1);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    warningLabel->setFixedWidth(400);

    // Load: centred, and the version of this build.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.CenterForm();
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(QUILLMARK_VERSION));
    versionLabel->setText(
        QStringLiteral("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
    okButton->setFocus();
}

void AboutBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    UiArt::paintBackdrop(p, rect(), 0, false);
}
