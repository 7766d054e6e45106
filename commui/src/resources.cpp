// The dialogs' texts and the string table in the library's ten resource
// languages. German, Spanish, French and Italian are kept under their
// primary-language identifiers (7, 10, 12, 16) only.
//
// Names are limited to 32 bytes of UTF-8: the messages of the languages
// whose letters take two or three bytes say how many of those fit.
#include "resources.h"

#include <array>

namespace commui {
namespace {

// One-letter aliases keep each row as {group, id, text}. The string table uses dialog 0, and its
// ids cannot clash with a dialog caption (id 0) because every dialog key below is a nonzero
// template id.
constexpr int S = kStringTable;
// Message-box buttons are grouped under dialog -1, which no positive template id can equal, so
// their ids 1 and 2 stay apart from the dialogs' own OK, Cancel and Close rows.
constexpr int B = kMessageButtons;
// Dialog groups use the template ids themselves, so a dialog asks for its rows with its own id and
// either a control id or kCaption.
constexpr int G = kGammaDialog;
constexpr int N = kGammaNameDialog;
// The size dialog's control ids 2007 (Save), 2008 (Delete) and 2 (Close) are the same numbers
// size_dialog.cpp gives those buttons, so the Z rows under them label exactly those buttons.
constexpr int Z = kSizeDialog;
constexpr int R = kRotateDialog;

// The English set uses the same keys as the other tables. An ampersand marks the next letter as
// the keyboard mnemonic, as Qt reads it. Strings 7 and 8 are the two unit names that the size
// dialog adds in this order, so index 0 is millimetres and index 1 is inches. Strings 0 and 1 head
// its list's two columns. String 106 ends in a space because the delete question appends the
// setting's name directly after it and puts 107 on the next line.
constexpr Text kEnglish[] = {
    {S, 0, "Name"}, {S, 1, "Size"}, {S, 2, "B&lack:"}, {S, 3, "&Red:"}, {S, 4, "&Green:"}, {S, 5, "&Blue:"},
    {S, 6, "RGB L&ink"}, {S, 7, "mm"}, {S, 8, "inches"},
    {S, 9, "Japanese"}, {S, 10, "English"}, {S, 11, "German"}, {S, 12, "Italian"}, {S, 13, "French"},
    {S, 14, "Spanish"}, {S, 15, "Russian"}, {S, 16, "Simplified Chinese"}, {S, 17, "Traditional Chinese"},
    {S, 18, "Korean"}, {S, 19, "Brazilian Portuguese"},
    {S, 100, "This Custom Gamma is being used now !  Unable to delete it."},
    {S, 101, "The same \"Name\" already exists!\nOverwrite?"},
    {S, 102, "Input a name."},
    {S, 103, "This name can not be saved.\nPlease use another name."},
    {S, 105, "This Custom Size is being used now !  Unable to delete it."},
    {S, 106, "Setting Name: "},
    {S, 107, "will be deleted."},
    {S, 108, "Can't save no more because the number of the maximum settings is exceeded.\n"
             "Please save after deleting unnecessary one."},
    {S, 109, "Please enter no more than 32 characters."},
    {B, 1, "OK"}, {B, 2, "Cancel"}, {B, 6, "&Yes"}, {B, 7, "&No"},
    {G, kCaption, "Custom Gamma"}, {G, kSettingsLabel, "Custom Gamma &Settings:"}, {G, 2007, "Save &As..."},
    {G, 2008, "&Delete"}, {G, kOutputLabel, "Output"}, {G, kInputLabel, "Input"}, {G, 1293, "RGB &Link"},
    {G, 1298, "Blac&k Clip:"}, {G, 1299, "&White Clip:"}, {G, 1, "&Close"},
    {N, kCaption, "Save As"}, {N, kSettingsLabel, "Custom Gamma &Settings:"}, {N, 1, "&OK"}, {N, 2, "&Cancel"},
    {Z, kCaption, "Custom Paper Size"}, {Z, kSizeGroup, "Custom Paper Name/Size"}, {Z, kNameLabel, "&Name:"},
    {Z, kWidthLabel, "&Width:"}, {Z, kTimesLabel, "x"}, {Z, kLengthLabel, "&Length:"},
    {Z, kMinimumLabel, "Minimum Size:"}, {Z, kMaximumLabel, "Maximum Size:"}, {Z, kUnitLabel, "&Unit:"},
    {Z, 2007, "S&ave"}, {Z, kListLabel, "Add Paper &Size List:"}, {Z, 2008, "&Delete"}, {Z, 2, "&Close"},
    {R, kCaption, "Automatic Image Orientation Settings"}, {R, kTargetLabel, "Target &Language:"},
    {R, 1, "&OK"}, {R, 2, "&Cancel"},
};

// German is reached only through the bare primary id 7. Mnemonics follow the translated words, so
// their letters differ from English. In the size dialog, Save takes S (&Speichern) and Close takes
// c (S&chließen). The \n in 101 and 108 starts a second line of the message.
constexpr Text kGerman[] = {
    {S, 0, "Name"}, {S, 1, "Größe"}, {S, 2, "Sch&warz:"}, {S, 3, "&Rot:"}, {S, 4, "&Grün:"}, {S, 5, "&Blau:"},
    {S, 6, "RGB &koppeln"}, {S, 7, "mm"}, {S, 8, "Zoll"},
    {S, 9, "Japanisch"}, {S, 10, "Englisch"}, {S, 11, "Deutsch"}, {S, 12, "Italienisch"}, {S, 13, "Französisch"},
    {S, 14, "Spanisch"}, {S, 15, "Russisch"}, {S, 16, "Chinesisch (vereinfacht)"},
    {S, 17, "Chinesisch (traditionell)"}, {S, 18, "Koreanisch"}, {S, 19, "Portugiesisch (Brasilien)"},
    {S, 100, "Diese benutzerdefinierte Gammakurve wird gerade verwendet und kann nicht gelöscht werden."},
    {S, 101, "Dieser Name ist bereits vorhanden.\nÜberschreiben?"},
    {S, 102, "Bitte geben Sie einen Namen ein."},
    {S, 103, "Unter diesem Namen kann nicht gespeichert werden.\nBitte wählen Sie einen anderen Namen."},
    {S, 105, "Dieses benutzerdefinierte Papierformat wird gerade verwendet und kann nicht gelöscht werden."},
    {S, 106, "Einstellung: "},
    {S, 107, "wird gelöscht."},
    {S, 108, "Die Höchstzahl an Einstellungen ist erreicht, es kann nichts mehr gespeichert werden.\n"
             "Bitte löschen Sie zuerst eine nicht mehr benötigte Einstellung."},
    {S, 109, "Der Name darf höchstens 32 Zeichen lang sein."},
    {B, 1, "OK"}, {B, 2, "Abbrechen"}, {B, 6, "&Ja"}, {B, 7, "&Nein"},
    {G, kCaption, "Benutzerdefiniertes Gamma"}, {G, kSettingsLabel, "Gamma&einstellungen:"},
    {G, 2007, "Speichern &unter..."}, {G, 2008, "&Löschen"}, {G, kOutputLabel, "Ausgabe"},
    {G, kInputLabel, "Eingabe"}, {G, 1293, "RGB &koppeln"}, {G, 1298, "Schwar&zpunkt:"},
    {G, 1299, "W&eißpunkt:"}, {G, 1, "&Schließen"},
    {N, kCaption, "Speichern unter"}, {N, kSettingsLabel, "Gamma&einstellungen:"}, {N, 1, "&OK"},
    {N, 2, "&Abbrechen"},
    {Z, kCaption, "Benutzerdefiniertes Papierformat"}, {Z, kSizeGroup, "Name und Größe des Papierformats"},
    {Z, kNameLabel, "&Name:"}, {Z, kWidthLabel, "&Breite:"}, {Z, kTimesLabel, "x"}, {Z, kLengthLabel, "&Länge:"},
    {Z, kMinimumLabel, "Mindestgröße:"}, {Z, kMaximumLabel, "Höchstgröße:"}, {Z, kUnitLabel, "&Einheit:"},
    {Z, 2007, "&Speichern"}, {Z, kListLabel, "&Gespeicherte Papierformate:"}, {Z, 2008, "&Löschen"},
    {Z, 2, "S&chließen"},
    {R, kCaption, "Automatische Bildausrichtung"}, {R, kTargetLabel, "&Zielsprache:"}, {R, 1, "&OK"},
    {R, 2, "&Abbrechen"},
};

// Spanish is reached through the bare primary id 10. The message-box OK reads Aceptar without a
// mnemonic, while the Save As and orientation dialogs carry &Aceptar; the two are looked up under
// different groups. Unit string 8 is pulgadas, shown as the second entry of the unit combo.
constexpr Text kSpanish[] = {
    {S, 0, "Nombre"}, {S, 1, "Tamaño"}, {S, 2, "&Negro:"}, {S, 3, "&Rojo:"}, {S, 4, "&Verde:"}, {S, 5, "&Azul:"},
    {S, 6, "V&incular RGB"}, {S, 7, "mm"}, {S, 8, "pulgadas"},
    {S, 9, "Japonés"}, {S, 10, "Inglés"}, {S, 11, "Alemán"}, {S, 12, "Italiano"}, {S, 13, "Francés"},
    {S, 14, "Español"}, {S, 15, "Ruso"}, {S, 16, "Chino simplificado"}, {S, 17, "Chino tradicional"},
    {S, 18, "Coreano"}, {S, 19, "Portugués (Brasil)"},
    {S, 100, "Esta gamma personalizada está en uso y no se puede eliminar."},
    {S, 101, "Ya existe un ajuste con este nombre.\n¿Desea sobrescribirlo?"},
    {S, 102, "Escriba un nombre."},
    {S, 103, "No se puede guardar con este nombre.\nUtilice otro nombre."},
    {S, 105, "Este tamaño personalizado está en uso y no se puede eliminar."},
    {S, 106, "Ajuste: "},
    {S, 107, "se eliminará."},
    {S, 108, "No se puede guardar porque se ha alcanzado el número máximo de ajustes.\n"
             "Elimine uno que ya no necesite y vuelva a guardar."},
    {S, 109, "Escriba como máximo 32 caracteres."},
    {B, 1, "Aceptar"}, {B, 2, "Cancelar"}, {B, 6, "&Sí"}, {B, 7, "&No"},
    {G, kCaption, "Gamma personalizada"}, {G, kSettingsLabel, "A&justes de gamma:"},
    {G, 2007, "Guardar &como..."}, {G, 2008, "&Eliminar"}, {G, kOutputLabel, "Salida"},
    {G, kInputLabel, "Entrada"}, {G, 1293, "V&incular RGB"}, {G, 1298, "Recorte de ne&gro:"},
    {G, 1299, "Recorte de &blanco:"}, {G, 1, "Ce&rrar"},
    {N, kCaption, "Guardar como"}, {N, kSettingsLabel, "A&justes de gamma:"}, {N, 1, "&Aceptar"},
    {N, 2, "&Cancelar"},
    {Z, kCaption, "Tamaño de papel personalizado"}, {Z, kSizeGroup, "Nombre y tamaño del papel"},
    {Z, kNameLabel, "&Nombre:"}, {Z, kWidthLabel, "&Ancho:"}, {Z, kTimesLabel, "x"}, {Z, kLengthLabel, "&Largo:"},
    {Z, kMinimumLabel, "Tamaño mínimo:"}, {Z, kMaximumLabel, "Tamaño máximo:"}, {Z, kUnitLabel, "&Unidad:"},
    {Z, 2007, "&Guardar"}, {Z, kListLabel, "Lista de &tamaños de papel:"}, {Z, 2008, "&Eliminar"},
    {Z, 2, "Ce&rrar"},
    {R, kCaption, "Orientación automática de la imagen"}, {R, kTargetLabel, "&Idioma de destino:"},
    {R, 1, "&Aceptar"}, {R, 2, "&Cancelar"},
};

// French is reached through the bare primary id 12. Labels keep the French space before the colon,
// and 106 still ends in a space after it, so the delete question reads "Réglage : " followed
// directly by the name, with 107 on the next line.
constexpr Text kFrench[] = {
    {S, 0, "Nom"}, {S, 1, "Taille"}, {S, 2, "&Noir :"}, {S, 3, "&Rouge :"}, {S, 4, "&Vert :"}, {S, 5, "&Bleu :"},
    {S, 6, "&Lier RVB"}, {S, 7, "mm"}, {S, 8, "pouces"},
    {S, 9, "Japonais"}, {S, 10, "Anglais"}, {S, 11, "Allemand"}, {S, 12, "Italien"}, {S, 13, "Français"},
    {S, 14, "Espagnol"}, {S, 15, "Russe"}, {S, 16, "Chinois simplifié"}, {S, 17, "Chinois traditionnel"},
    {S, 18, "Coréen"}, {S, 19, "Portugais (Brésil)"},
    {S, 100, "Ce gamma personnalisé est en cours d'utilisation. Impossible de le supprimer."},
    {S, 101, "Ce nom existe déjà.\nVoulez-vous le remplacer ?"},
    {S, 102, "Saisissez un nom."},
    {S, 103, "Ce nom ne peut pas être utilisé.\nVeuillez choisir un autre nom."},
    {S, 105, "Ce format personnalisé est en cours d'utilisation. Impossible de le supprimer."},
    {S, 106, "Réglage : "},
    {S, 107, "sera supprimé."},
    {S, 108, "Impossible d'enregistrer : le nombre maximal de réglages est atteint.\n"
             "Supprimez un réglage inutile, puis enregistrez à nouveau."},
    {S, 109, "Saisissez 32 caractères au maximum."},
    {B, 1, "OK"}, {B, 2, "Annuler"}, {B, 6, "&Oui"}, {B, 7, "&Non"},
    {G, kCaption, "Gamma personnalisé"}, {G, kSettingsLabel, "Réglages de &gamma :"},
    {G, 2007, "Enregistrer so&us..."}, {G, 2008, "&Supprimer"}, {G, kOutputLabel, "Sortie"},
    {G, kInputLabel, "Entrée"}, {G, 1293, "&Lier RVB"}, {G, 1298, "Écrêtage du noi&r :"},
    {G, 1299, "Écrêtage du &blanc :"}, {G, 1, "&Fermer"},
    {N, kCaption, "Enregistrer sous"}, {N, kSettingsLabel, "Réglages de &gamma :"}, {N, 1, "&OK"},
    {N, 2, "&Annuler"},
    {Z, kCaption, "Format de papier personnalisé"}, {Z, kSizeGroup, "Nom et taille du format"},
    {Z, kNameLabel, "&Nom :"}, {Z, kWidthLabel, "&Largeur :"}, {Z, kTimesLabel, "x"},
    {Z, kLengthLabel, "&Hauteur :"}, {Z, kMinimumLabel, "Taille minimale :"},
    {Z, kMaximumLabel, "Taille maximale :"}, {Z, kUnitLabel, "&Unité :"}, {Z, 2007, "&Enregistrer"},
    {Z, kListLabel, "Liste des &formats :"}, {Z, 2008, "&Supprimer"}, {Z, 2, "&Fermer"},
    {R, kCaption, "Orientation automatique de l'image"}, {R, kTargetLabel, "&Langue cible :"},
    {R, 1, "&OK"}, {R, 2, "&Annuler"},
};

// Italian is reached through the bare primary id 16. The size-related strings use Formato: string
// 1 heads the list's size column, and the limit labels read Formato minimo and Formato massimo.
// String 107 is feminine (eliminata) to agree with Impostazione from 106, since the two are joined
// around the name.
constexpr Text kItalian[] = {
    {S, 0, "Nome"}, {S, 1, "Formato"}, {S, 2, "&Nero:"}, {S, 3, "&Rosso:"}, {S, 4, "&Verde:"}, {S, 5, "&Blu:"},
    {S, 6, "C&ollega RGB"}, {S, 7, "mm"}, {S, 8, "pollici"},
    {S, 9, "Giapponese"}, {S, 10, "Inglese"}, {S, 11, "Tedesco"}, {S, 12, "Italiano"}, {S, 13, "Francese"},
    {S, 14, "Spagnolo"}, {S, 15, "Russo"}, {S, 16, "Cinese semplificato"}, {S, 17, "Cinese tradizionale"},
    {S, 18, "Coreano"}, {S, 19, "Portoghese (Brasile)"},
    {S, 100, "Questa gamma personalizzata è in uso e non può essere eliminata."},
    {S, 101, "Esiste già un'impostazione con questo nome.\nSovrascriverla?"},
    {S, 102, "Immettere un nome."},
    {S, 103, "Impossibile salvare con questo nome.\nUtilizzare un altro nome."},
    {S, 105, "Questo formato personalizzato è in uso e non può essere eliminato."},
    {S, 106, "Impostazione: "},
    {S, 107, "verrà eliminata."},
    {S, 108, "Impossibile salvare: è stato raggiunto il numero massimo di impostazioni.\n"
             "Eliminare un'impostazione non necessaria e salvare di nuovo."},
    {S, 109, "Immettere al massimo 32 caratteri."},
    {B, 1, "OK"}, {B, 2, "Annulla"}, {B, 6, "&Sì"}, {B, 7, "&No"},
    {G, kCaption, "Gamma personalizzata"}, {G, kSettingsLabel, "&Impostazioni gamma:"},
    {G, 2007, "Salva &con nome..."}, {G, 2008, "&Elimina"}, {G, kOutputLabel, "Uscita"},
    {G, kInputLabel, "Ingresso"}, {G, 1293, "C&ollega RGB"}, {G, 1298, "Taglio del ne&ro:"},
    {G, 1299, "Taglio del &bianco:"}, {G, 1, "Chi&udi"},
    {N, kCaption, "Salva con nome"}, {N, kSettingsLabel, "&Impostazioni gamma:"}, {N, 1, "&OK"},
    {N, 2, "&Annulla"},
    {Z, kCaption, "Formato carta personalizzato"}, {Z, kSizeGroup, "Nome e dimensioni del formato"},
    {Z, kNameLabel, "&Nome:"}, {Z, kWidthLabel, "&Larghezza:"}, {Z, kTimesLabel, "x"},
    {Z, kLengthLabel, "Lun&ghezza:"}, {Z, kMinimumLabel, "Formato minimo:"}, {Z, kMaximumLabel, "Formato massimo:"},
    {Z, kUnitLabel, "&Unità:"}, {Z, 2007, "&Salva"}, {Z, kListLabel, "Elenco &formati carta:"},
    {Z, 2008, "&Elimina"}, {Z, 2, "&Chiudi"},
    {R, kCaption, "Orientamento automatico dell'immagine"}, {R, kTargetLabel, "&Lingua di destinazione:"},
    {R, 1, "&OK"}, {R, 2, "&Annulla"},
};

// Brazilian Portuguese is kept under the full identifier 1046. Gamma is spelled gama throughout.
// Within the size dialog each mnemonic letter is different (N, L, o, U, S, t, x, F), ignoring
// case.
constexpr Text kPortuguese[] = {
    {S, 0, "Nome"}, {S, 1, "Tamanho"}, {S, 2, "&Preto:"}, {S, 3, "&Vermelho:"}, {S, 4, "V&erde:"},
    {S, 5, "&Azul:"}, {S, 6, "V&incular RGB"}, {S, 7, "mm"}, {S, 8, "polegadas"},
    {S, 9, "Japonês"}, {S, 10, "Inglês"}, {S, 11, "Alemão"}, {S, 12, "Italiano"}, {S, 13, "Francês"},
    {S, 14, "Espanhol"}, {S, 15, "Russo"}, {S, 16, "Chinês simplificado"}, {S, 17, "Chinês tradicional"},
    {S, 18, "Coreano"}, {S, 19, "Português (Brasil)"},
    {S, 100, "Esta gama personalizada está em uso e não pode ser excluída."},
    {S, 101, "Já existe uma configuração com este nome.\nDeseja substituí-la?"},
    {S, 102, "Digite um nome."},
    {S, 103, "Não é possível salvar com este nome.\nUse outro nome."},
    {S, 105, "Este tamanho personalizado está em uso e não pode ser excluído."},
    {S, 106, "Configuração: "},
    {S, 107, "será excluída."},
    {S, 108, "Não é possível salvar porque o número máximo de configurações foi atingido.\n"
             "Exclua uma configuração desnecessária e salve novamente."},
    {S, 109, "Digite no máximo 32 caracteres."},
    {B, 1, "OK"}, {B, 2, "Cancelar"}, {B, 6, "&Sim"}, {B, 7, "&Não"},
    {G, kCaption, "Gama personalizada"}, {G, kSettingsLabel, "&Configurações de gama:"},
    {G, 2007, "Salvar c&omo..."}, {G, 2008, "E&xcluir"}, {G, kOutputLabel, "Saída"},
    {G, kInputLabel, "Entrada"}, {G, 1293, "V&incular RGB"}, {G, 1298, "Corte de pre&to:"},
    {G, 1299, "Corte de &branco:"}, {G, 1, "&Fechar"},
    {N, kCaption, "Salvar como"}, {N, kSettingsLabel, "&Configurações de gama:"}, {N, 1, "&OK"},
    {N, 2, "&Cancelar"},
    {Z, kCaption, "Tamanho de papel personalizado"}, {Z, kSizeGroup, "Nome e tamanho do papel"},
    {Z, kNameLabel, "&Nome:"}, {Z, kWidthLabel, "&Largura:"}, {Z, kTimesLabel, "x"},
    {Z, kLengthLabel, "C&omprimento:"}, {Z, kMinimumLabel, "Tamanho mínimo:"},
    {Z, kMaximumLabel, "Tamanho máximo:"}, {Z, kUnitLabel, "&Unidade:"}, {Z, 2007, "&Salvar"},
    {Z, kListLabel, "Lista de &tamanhos de papel:"}, {Z, 2008, "E&xcluir"}, {Z, 2, "&Fechar"},
    {R, kCaption, "Orientação automática da imagem"}, {R, kTargetLabel, "&Idioma de destino:"},
    {R, 1, "&OK"}, {R, 2, "&Cancelar"},
};

// Russian is under 1049. Cyrillic letters take two bytes each in UTF-8, which is why 109 counts 16
// letters: 16 × 2 = 32 bytes. OK is written with the Cyrillic letters О and К, and the dialogs' OK
// and Cancel mnemonics are Cyrillic too (&ОК, О&тмена).
constexpr Text kRussian[] = {
    {S, 0, "Имя"}, {S, 1, "Размер"}, {S, 2, "&Чёрный:"}, {S, 3, "&Красный:"}, {S, 4, "&Зелёный:"},
    {S, 5, "&Синий:"}, {S, 6, "Св&язать RGB"}, {S, 7, "мм"}, {S, 8, "дюймы"},
    {S, 9, "Японский"}, {S, 10, "Английский"}, {S, 11, "Немецкий"}, {S, 12, "Итальянский"},
    {S, 13, "Французский"}, {S, 14, "Испанский"}, {S, 15, "Русский"}, {S, 16, "Китайский (упрощённый)"},
    {S, 17, "Китайский (традиционный)"}, {S, 18, "Корейский"}, {S, 19, "Португальский (Бразилия)"},
    {S, 100, "Эта пользовательская гамма сейчас используется. Удалить её нельзя."},
    {S, 101, "Настройка с таким именем уже существует.\nЗаменить её?"},
    {S, 102, "Введите имя."},
    {S, 103, "Под этим именем сохранить нельзя.\nВыберите другое имя."},
    {S, 105, "Этот пользовательский размер сейчас используется. Удалить его нельзя."},
    {S, 106, "Настройка: "},
    {S, 107, "будет удалена."},
    {S, 108, "Сохранить больше нельзя: достигнуто максимальное число настроек.\n"
             "Удалите ненужную настройку и сохраните снова."},
    {S, 109, "Имя не должно занимать больше 32 байт (16 русских букв)."},
    {B, 1, "ОК"}, {B, 2, "Отмена"}, {B, 6, "&Да"}, {B, 7, "&Нет"},
    {G, kCaption, "Пользовательская гамма"}, {G, kSettingsLabel, "&Настройки гаммы:"},
    {G, 2007, "Сохранить &как..."}, {G, 2008, "&Удалить"}, {G, kOutputLabel, "Выход"},
    {G, kInputLabel, "Вход"}, {G, 1293, "Св&язать RGB"}, {G, 1298, "Отсечка &чёрного:"},
    {G, 1299, "Отсечка &белого:"}, {G, 1, "&Закрыть"},
    {N, kCaption, "Сохранить как"}, {N, kSettingsLabel, "&Настройки гаммы:"}, {N, 1, "&ОК"},
    {N, 2, "О&тмена"},
    {Z, kCaption, "Пользовательский формат бумаги"}, {Z, kSizeGroup, "Имя и размер формата"},
    {Z, kNameLabel, "&Имя:"}, {Z, kWidthLabel, "&Ширина:"}, {Z, kTimesLabel, "x"}, {Z, kLengthLabel, "&Длина:"},
    {Z, kMinimumLabel, "Минимальный размер:"}, {Z, kMaximumLabel, "Максимальный размер:"},
    {Z, kUnitLabel, "&Единицы:"}, {Z, 2007, "&Сохранить"}, {Z, kListLabel, "Список &форматов бумаги:"},
    {Z, 2008, "&Удалить"}, {Z, 2, "&Закрыть"},
    {R, kCaption, "Автоматическая ориентация изображения"}, {R, kTargetLabel, "&Язык распознавания:"},
    {R, 1, "&ОК"}, {R, 2, "О&тмена"},
};

// Japanese is under 1041. Mnemonics sit in a trailing (&X) with a Latin letter after the
// translated word. Message 109 allows 10 full-width characters because each kana or kanji takes
// three bytes in UTF-8: 10 × 3 = 30 fits in 32 bytes, while an eleventh would reach 33. The OK and
// Cancel buttons of the Save As and orientation dialogs carry no mnemonic here.
constexpr Text kJapanese[] = {
    {S, 0, "名前"}, {S, 1, "サイズ"}, {S, 2, "黒(&L):"}, {S, 3, "赤(&R):"}, {S, 4, "緑(&G):"}, {S, 5, "青(&B):"},
    {S, 6, "RGB連動(&I)"}, {S, 7, "mm"}, {S, 8, "インチ"},
    {S, 9, "日本語"}, {S, 10, "英語"}, {S, 11, "ドイツ語"}, {S, 12, "イタリア語"}, {S, 13, "フランス語"},
    {S, 14, "スペイン語"}, {S, 15, "ロシア語"}, {S, 16, "中国語 (簡体字)"}, {S, 17, "中国語 (繁体字)"},
    {S, 18, "韓国語"}, {S, 19, "ポルトガル語 (ブラジル)"},
    {S, 100, "このカスタムガンマは使用中のため削除できません。"},
    {S, 101, "同じ名前が既に存在します。\n上書きしますか?"},
    {S, 102, "名前を入力してください。"},
    {S, 103, "この名前では保存できません。\n別の名前を使用してください。"},
    {S, 105, "このカスタムサイズは使用中のため削除できません。"},
    {S, 106, "設定名: "},
    {S, 107, "を削除します。"},
    {S, 108, "設定数が上限に達しているため、これ以上保存できません。\n不要な設定を削除してから保存してください。"},
    {S, 109, "名前は半角32文字（全角10文字）以内で入力してください。"},
    {B, 1, "OK"}, {B, 2, "キャンセル"}, {B, 6, "はい(&Y)"}, {B, 7, "いいえ(&N)"},
    {G, kCaption, "カスタムガンマ"}, {G, kSettingsLabel, "カスタムガンマ設定(&S):"},
    {G, 2007, "名前を付けて保存(&A)..."}, {G, 2008, "削除(&D)"}, {G, kOutputLabel, "出力"},
    {G, kInputLabel, "入力"}, {G, 1293, "RGB連動(&I)"}, {G, 1298, "黒クリップ(&K):"},
    {G, 1299, "白クリップ(&W):"}, {G, 1, "閉じる(&C)"},
    {N, kCaption, "名前を付けて保存"}, {N, kSettingsLabel, "カスタムガンマ設定(&S):"}, {N, 1, "OK"},
    {N, 2, "キャンセル"},
    {Z, kCaption, "カスタム用紙サイズ"}, {Z, kSizeGroup, "カスタム用紙名/サイズ"}, {Z, kNameLabel, "名前(&N):"},
    {Z, kWidthLabel, "幅(&W):"}, {Z, kTimesLabel, "x"}, {Z, kLengthLabel, "長さ(&L):"},
    {Z, kMinimumLabel, "最小サイズ:"}, {Z, kMaximumLabel, "最大サイズ:"}, {Z, kUnitLabel, "単位(&U):"},
    {Z, 2007, "保存(&A)"}, {Z, kListLabel, "用紙サイズ一覧(&S):"}, {Z, 2008, "削除(&D)"},
    {Z, 2, "閉じる(&C)"},
    {R, kCaption, "自動画像回転の設定"}, {R, kTargetLabel, "対象言語(&L):"}, {R, 1, "OK"},
    {R, 2, "キャンセル"},
};

// Simplified Chinese is under 2052, with the same trailing (&X) mnemonic form as Japanese. The
// unit names are words (毫米, 英寸) rather than the mm abbreviation. The 10-character figure in 109
// rests on the same count: 10 three-byte characters take 30 of the 32 bytes.
constexpr Text kSimplifiedChinese[] = {
    {S, 0, "名称"}, {S, 1, "尺寸"}, {S, 2, "黑色(&L):"}, {S, 3, "红色(&R):"}, {S, 4, "绿色(&G):"},
    {S, 5, "蓝色(&B):"}, {S, 6, "RGB 联动(&I)"}, {S, 7, "毫米"}, {S, 8, "英寸"},
    {S, 9, "日语"}, {S, 10, "英语"}, {S, 11, "德语"}, {S, 12, "意大利语"}, {S, 13, "法语"},
    {S, 14, "西班牙语"}, {S, 15, "俄语"}, {S, 16, "简体中文"}, {S, 17, "繁体中文"}, {S, 18, "韩语"},
    {S, 19, "葡萄牙语(巴西)"},
    {S, 100, "此自定义伽玛正在使用中，无法删除。"},
    {S, 101, "已存在相同的名称。\n是否覆盖?"},
    {S, 102, "请输入名称。"},
    {S, 103, "无法以此名称保存。\n请使用其他名称。"},
    {S, 105, "此自定义尺寸正在使用中，无法删除。"},
    {S, 106, "设置名称: "},
    {S, 107, "将被删除。"},
    {S, 108, "设置数量已达上限，无法继续保存。\n请删除不需要的设置后再保存。"},
    {S, 109, "名称不能超过 32 个字节（10 个汉字）。"},
    {B, 1, "确定"}, {B, 2, "取消"}, {B, 6, "是(&Y)"}, {B, 7, "否(&N)"},
    {G, kCaption, "自定义伽玛"}, {G, kSettingsLabel, "自定义伽玛设置(&S):"}, {G, 2007, "另存为(&A)..."},
    {G, 2008, "删除(&D)"}, {G, kOutputLabel, "输出"}, {G, kInputLabel, "输入"}, {G, 1293, "RGB 联动(&I)"},
    {G, 1298, "黑色裁切(&K):"}, {G, 1299, "白色裁切(&W):"}, {G, 1, "关闭(&C)"},
    {N, kCaption, "另存为"}, {N, kSettingsLabel, "自定义伽玛设置(&S):"}, {N, 1, "确定"}, {N, 2, "取消"},
    {Z, kCaption, "自定义纸张尺寸"}, {Z, kSizeGroup, "自定义纸张名称/尺寸"}, {Z, kNameLabel, "名称(&N):"},
    {Z, kWidthLabel, "宽度(&W):"}, {Z, kTimesLabel, "x"}, {Z, kLengthLabel, "长度(&L):"},
    {Z, kMinimumLabel, "最小尺寸:"}, {Z, kMaximumLabel, "最大尺寸:"}, {Z, kUnitLabel, "单位(&U):"},
    {Z, 2007, "保存(&A)"}, {Z, kListLabel, "纸张尺寸列表(&S):"}, {Z, 2008, "删除(&D)"}, {Z, 2, "关闭(&C)"},
    {R, kCaption, "自动图像方向设置"}, {R, kTargetLabel, "目标语言(&L):"}, {R, 1, "确定"}, {R, 2, "取消"},
};

// Traditional Chinese is under 1028. Gamma stays in Latin letters in its captions and messages,
// and millimetres are 公釐. The 10-character limit in 109 follows the same three-byte arithmetic as
// the Simplified table.
constexpr Text kTraditionalChinese[] = {
    {S, 0, "名稱"}, {S, 1, "尺寸"}, {S, 2, "黑色(&L):"}, {S, 3, "紅色(&R):"}, {S, 4, "綠色(&G):"},
    {S, 5, "藍色(&B):"}, {S, 6, "RGB 連動(&I)"}, {S, 7, "公釐"}, {S, 8, "英吋"},
    {S, 9, "日文"}, {S, 10, "英文"}, {S, 11, "德文"}, {S, 12, "義大利文"}, {S, 13, "法文"},
    {S, 14, "西班牙文"}, {S, 15, "俄文"}, {S, 16, "簡體中文"}, {S, 17, "繁體中文"}, {S, 18, "韓文"},
    {S, 19, "葡萄牙文(巴西)"},
    {S, 100, "此自訂 Gamma 正在使用中，無法刪除。"},
    {S, 101, "已有相同的名稱。\n要覆寫嗎?"},
    {S, 102, "請輸入名稱。"},
    {S, 103, "無法以此名稱儲存。\n請使用其他名稱。"},
    {S, 105, "此自訂尺寸正在使用中，無法刪除。"},
    {S, 106, "設定名稱: "},
    {S, 107, "將被刪除。"},
    {S, 108, "設定數量已達上限，無法再儲存。\n請先刪除不需要的設定再儲存。"},
    {S, 109, "名稱不能超過 32 個位元組（10 個中文字）。"},
    {B, 1, "確定"}, {B, 2, "取消"}, {B, 6, "是(&Y)"}, {B, 7, "否(&N)"},
    {G, kCaption, "自訂 Gamma"}, {G, kSettingsLabel, "自訂 Gamma 設定(&S):"}, {G, 2007, "另存新檔(&A)..."},
    {G, 2008, "刪除(&D)"}, {G, kOutputLabel, "輸出"}, {G, kInputLabel, "輸入"}, {G, 1293, "RGB 連動(&I)"},
    {G, 1298, "黑色裁切(&K):"}, {G, 1299, "白色裁切(&W):"}, {G, 1, "關閉(&C)"},
    {N, kCaption, "另存新檔"}, {N, kSettingsLabel, "自訂 Gamma 設定(&S):"}, {N, 1, "確定"}, {N, 2, "取消"},
    {Z, kCaption, "自訂紙張尺寸"}, {Z, kSizeGroup, "自訂紙張名稱/尺寸"}, {Z, kNameLabel, "名稱(&N):"},
    {Z, kWidthLabel, "寬度(&W):"}, {Z, kTimesLabel, "x"}, {Z, kLengthLabel, "長度(&L):"},
    {Z, kMinimumLabel, "最小尺寸:"}, {Z, kMaximumLabel, "最大尺寸:"}, {Z, kUnitLabel, "單位(&U):"},
    {Z, 2007, "儲存(&A)"}, {Z, kListLabel, "紙張尺寸清單(&S):"}, {Z, 2008, "刪除(&D)"}, {Z, 2, "關閉(&C)"},
    {R, kCaption, "自動影像方向設定"}, {R, kTargetLabel, "目標語言(&L):"}, {R, 1, "確定"}, {R, 2, "取消"},
};

// There is one entry per table. FindLanguage tests langId only for equality, so the ascending
// order is not relied on, and a value with any bits beyond 7, 10, 12 or 16 finds none of the first
// four. If an entry were removed while the size stayed 10, the left-over element would be
// value-initialized: langId 0 with an empty span.
constexpr std::array<Language, 10> kLanguages{{
    {7, kGerman},
    {10, kSpanish},
    {12, kFrench},
    {16, kItalian},
    {1028, kTraditionalChinese},
    {1033, kEnglish},
    {1041, kJapanese},
    {1046, kPortuguese},
    {1049, kRussian},
    {2052, kSimplifiedChinese},
}};

// Lists the four template ids in the order DialogIds returns them. The string table and the
// message buttons are groups, not templates, so they are not listed.
constexpr int kDialogIds[] = {kGammaDialog, kGammaNameDialog, kSizeDialog, kRotateDialog};

}  // namespace

// A linear scan over the ten entries. The returned pointer points into a static array and stays
// valid for the whole program.
const Language* FindLanguage(uint16_t resourceLanguage) {
  for (const Language& l : kLanguages)
    if (l.langId == resourceLanguage) return &l;
  // Returns null when no entry has exactly that id; choosing what to show then falls to the
  // caller.
  return nullptr;
}

// A linear search by (dialog, id) across the language's texts, 64 rows in each table here. The
// first matching row wins, so a repeated key would hide later rows. The returned text is a string
// literal with static lifetime.
const char* Lookup(const Language& language, int dialog, int id) {
  for (const Text& t : language.texts)
    if (t.dialog == dialog && t.id == id) return t.text;
  // Null means this language has no text under that key; Lookup never tries another language.
  return nullptr;
}

// The static array converts to a span of its four ids, and that storage lasts for the program.
std::span<const int> DialogIds() { return kDialogIds; }

}  // namespace commui
