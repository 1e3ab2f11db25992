// Stands in for a data card of the dashboard until the cards module is
// built in: an empty card of the card's height, under the card's object
// name.
import QtQuick

Card {
    property var payload: null
    implicitHeight: 120
}
