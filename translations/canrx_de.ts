<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>StringTable</name>
    <message>
        <source>All supported files (%1)</source>
        <translation>Alle unterstützten Dateien (%1)</translation>
    </message>
    <message>
        <source>An error has occurred while exporting the telegrams as a CSV file. It may be that the file is being
used by another application.</source>
        <translation>Beim Exportieren der Telegramme als CSV-Datei ist ein Fehler aufgetreten. Möglicherweise wird die Datei
von einer anderen Anwendung verwendet.</translation>
    </message>
    <message>
        <source>An error has occurred while importing the telegrams from a XML file.</source>
        <translation>Beim Importieren der Telegramme aus einer XML-Datei ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>An error has occurred while importing the telegrams from a trace file.</source>
        <translation>Beim Importieren der Telegramme aus einer Trace-Datei ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>The current document was created using an earlier
program version. If you save this document now,
it can only be opened using the current program version.

Do you want to save this document now?</source>
        <translation>Das aktuelle Dokument wurde mit einer früheren
Programmversion erstellt. Wenn Sie dieses Dokument jetzt speichern,
kann es nur noch mit der aktuellen Programmversion geöffnet werden.

Möchten Sie dieses Dokument jetzt speichern?</translation>
    </message>
    <message>
        <source>CMR Files (*.cmr)</source>
        <translation>CMR-Dateien (*.cmr)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>extended</source>
        <translation>erweitert</translation>
    </message>
    <message>
        <source>Loading file, please wait...</source>
        <translation>Datei wird geladen, bitte warten...</translation>
    </message>
    <message>
        <source>The connection to the main application was lost.</source>
        <translation>Die Verbindung zur Hauptanwendung ist abgebrochen.</translation>
    </message>
    <message>
        <source>A receive window ended without saving %1 telegrams from %2 to %3.

Open them?</source>
        <translation>Ein Empfangsfenster wurde beendet, ohne %1 Telegramme von %2 bis %3 zu speichern.

Sollen sie geöffnet werden?</translation>
    </message>
    <message>
        <source>Receive Journals (*.rxj)</source>
        <translation>Empfangsjournale (*.rxj)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>No connection could be made to the main application. Please check if it is running.</source>
        <translation>Es konnte keine Verbindung zur Hauptanwendung hergestellt werden. Bitte prüfen Sie, ob sie läuft.</translation>
    </message>
    <message>
        <source>An error occurred while reading the symbol file.</source>
        <translation>Beim Lesen der Symboldatei ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>New symbol file</source>
        <translation>Neue Symboldatei</translation>
    </message>
    <message>
        <source>A new symbol file will be created. Please enter a name for it.</source>
        <translation>Es wird eine neue Symboldatei angelegt. Bitte geben Sie einen Namen ein.</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>NewSymbolFile</source>
        <translation>NeueSymboldatei</translation>
    </message>
    <message>
        <source>This version of the %s doesn't correspond with the version of the main window.</source>
        <translation>Diese Version des %s passt nicht zur Version des Hauptfensters.</translation>
    </message>
    <message>
        <source>The entire symbol file will be removed. Continue?</source>
        <translation>Die gesamte Symboldatei wird entfernt. Fortfahren?</translation>
    </message>
    <message>
        <source>CAN Symbol Editor Files (*.symx)</source>
        <translation>CAN-Symboleditor-Dateien (*.symx)</translation>
    </message>
    <message>
        <source>XML Files (*.xml)</source>
        <translation>XML-Dateien (*.xml)</translation>
    </message>
    <message>
        <source>Trace Files (*.trc)</source>
        <translation>Trace-Dateien (*.trc)</translation>
    </message>
    <message>
        <source>An error has occurred while importing the telegrams from a candump log.</source>
        <translation>Beim Importieren der Telegramme aus einem candump-Log ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>An error has occurred while exporting the telegrams as a candump log. It may be that the file is being
used by another application.</source>
        <translation>Beim Exportieren der Telegramme als candump-Log ist ein Fehler aufgetreten. Möglicherweise wird die Datei
von einer anderen Anwendung verwendet.</translation>
    </message>
    <message>
        <source>candump Logs (*.log)</source>
        <translation>candump-Logs (*.log)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Reading the recording: %1 %</source>
        <translation>Die Aufzeichnung wird gelesen: %1 %</translation>
    </message>
    <message>
        <source>&amp;Go To...</source>
        <translation>&amp;Gehe zu...</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>The recording's files did not change since they were read.</source>
        <translation>Die Dateien der Aufzeichnung haben sich seit dem Lesen nicht geändert.</translation>
    </message>
    <message>
        <source>M&amp;essages</source>
        <translation>Nachri&amp;chten</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Nachrichten</translation>
    </message>
    <message>
        <source>Shows only telegrams that meet this condition on their signals (Return applies it).</source>
        <translation>Zeigt nur Telegramme, deren Signale diese Bedingung erfüllen (Eingabetaste wendet sie an).</translation>
    </message>
    <message>
        <source>Find Signal by &amp;Behaviour...</source>
        <translation>Signal nach &amp;Verhalten suchen...</translation>
    </message>
    <message>
        <source>&amp;Highlight Changes</source>
        <translation>Änderungen &amp;hervorheben</translation>
    </message>
    <message>
        <source>Change Hi&amp;ghlighting</source>
        <translation>Änderungs&amp;hervorhebung</translation>
    </message>
    <message>
        <source>Fade Over %1 s</source>
        <translation>Über %1 s ausblenden</translation>
    </message>
    <message>
        <source>Mark Changed &amp;Bits</source>
        <translation>Geänderte &amp;Bits markieren</translation>
    </message>
    <message>
        <source>&amp;Dim Bytes That Never Changed</source>
        <translation>Nie geänderte Bytes &amp;abblenden</translation>
    </message>
    <message>
        <source>&amp;Reset Marks</source>
        <translation>Markierungen &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>Changed Bits of the Selected Row Are &amp;Noise</source>
        <translation>Geänderte Bits der gewählten Zeile sind &amp;Rauschen</translation>
    </message>
    <message>
        <source>Bits the Symbol Files &amp;Explain Are Noise</source>
        <translation>Von den Symboldateien &amp;erklärte Bits sind Rauschen</translation>
    </message>
    <message>
        <source>&amp;Forget All Noise</source>
        <translation>Alles Rauschen &amp;vergessen</translation>
    </message>
    <message>
        <source>&amp;Watch</source>
        <translation>&amp;Beobachten</translation>
    </message>
    <message>
        <source>Signal Watch</source>
        <translation>Signalbeobachtung</translation>
    </message>
    <message>
        <source>%1 imported; some of it was left out (%2)</source>
        <translation>%1 importiert; einiges wurde ausgelassen (%2)</translation>
    </message>
    <message>
        <source>%1 was imported; what could not be read was left out.</source>
        <translation>%1 wurde importiert; was nicht gelesen werden konnte, wurde ausgelassen.</translation>
    </message>
    <message>
        <source>%1 imported up to the telegram limit</source>
        <translation>%1 bis zur Telegrammgrenze importiert</translation>
    </message>
    <message>
        <source>%1 was imported up to the telegram limit.</source>
        <translation>%1 wurde bis zur Telegrammgrenze importiert.</translation>
    </message>
    <message>
        <source>Free&amp;ze Display</source>
        <translation>Anzeige &amp;einfrieren</translation>
    </message>
    <message>
        <source>Display frozen: 1 telegram received since freezing</source>
        <translation>Anzeige eingefroren: seit dem Einfrieren 1 Telegramm empfangen</translation>
    </message>
    <message>
        <source>Display frozen: %1 telegrams received since freezing</source>
        <translation>Anzeige eingefroren: seit dem Einfrieren %1 Telegramme empfangen</translation>
    </message>
    <message>
        <source>The telegram limit dropped the telegram at the top of the list; it now starts at No. %1</source>
        <translation>Die Telegrammgrenze hat das oberste Telegramm der Liste verworfen; sie beginnt jetzt bei Nr. %1</translation>
    </message>
    <message>
        <source>The telegram limit dropped the telegram at the top of the list</source>
        <translation>Die Telegrammgrenze hat das oberste Telegramm der Liste verworfen</translation>
    </message>
    <message>
        <source>&amp;ASC Log...</source>
        <translation>&amp;ASC-Log...</translation>
    </message>
    <message>
        <source>&amp;BLF Log...</source>
        <translation>&amp;BLF-Log...</translation>
    </message>
    <message>
        <source>&amp;MF4 Log...</source>
        <translation>&amp;MF4-Log...</translation>
    </message>
    <message>
        <source>&amp;pcap Capture...</source>
        <translation>&amp;pcap-Mitschnitt...</translation>
    </message>
    <message>
        <source>pcap&amp;ng Capture...</source>
        <translation>pcap&amp;ng-Mitschnitt...</translation>
    </message>
    <message>
        <source>CSV files, every data byte of CAN FD (*.csv)</source>
        <translation>CSV-Dateien, jedes Datenbyte von CAN FD (*.csv)</translation>
    </message>
    <message>
        <source>%1 logs (*%2)</source>
        <translation>%1-Logs (*%2)</translation>
    </message>
    <message>
        <source>Save the telegrams imported from %1?</source>
        <translation>Die aus %1 importierten Telegramme speichern?</translation>
    </message>
    <message>
        <source>No main application: files only</source>
        <translation>Keine Hauptanwendung: nur Dateien</translation>
    </message>
    <message>
        <source>%1 was not opened: a document can only be the first file.</source>
        <translation>%1 wurde nicht geöffnet: Ein Dokument kann nur die erste Datei sein.</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>&amp;Tastenkürzel</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&lt;h3&gt;%1 %2&lt;/h3&gt;&lt;p&gt;The receive window of the CAN bus tools: it shows, decodes, records and exports the telegrams of one CAN channel.&lt;/p&gt;&lt;p&gt;Built with Qt %3, running on Qt %4.&lt;/p&gt;&lt;p&gt;Libraries and their licences:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Qt - GNU Lesser General Public License v3 (LGPLv3)&lt;/li&gt;&lt;li&gt;Boost - Boost Software License 1.0 (BSL-1.0)&lt;/li&gt;&lt;li&gt;pugixml - MIT License&lt;/li&gt;&lt;li&gt;zlib - zlib License&lt;/li&gt;&lt;li&gt;libdeflate - MIT License&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;h3&gt;%1 %2&lt;/h3&gt;&lt;p&gt;Das Empfangsfenster der CAN-Bus-Werkzeuge: Es zeigt, dekodiert, zeichnet auf und exportiert die Telegramme eines CAN-Kanals.&lt;/p&gt;&lt;p&gt;Erstellt mit Qt %3, läuft mit Qt %4.&lt;/p&gt;&lt;p&gt;Bibliotheken und ihre Lizenzen:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Qt - GNU Lesser General Public License v3 (LGPLv3)&lt;/li&gt;&lt;li&gt;Boost - Boost Software License 1.0 (BSL-1.0)&lt;/li&gt;&lt;li&gt;pugixml - MIT-Lizenz&lt;/li&gt;&lt;li&gt;zlib - zlib-Lizenz&lt;/li&gt;&lt;li&gt;libdeflate - MIT-Lizenz&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>More than the bus can carry at the document&apos;s bit rate of %1 kbit/s: the bus runs faster. Set its bit rate in File &gt; Properties.</source>
        <translation>Mehr, als der Bus bei der Bitrate des Dokuments von %1 kbit/s tragen kann: Der Bus läuft schneller. Die Bitrate wird unter Datei &gt; Eigenschaften eingestellt.</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Trigger fired at No. %1; switched to Scroll mode</source>
        <translation>Trigger ausgelöst bei Nr. %1; in den Scroll-Modus gewechselt</translation>
    </message>
    <message>
        <source>Trigger fired at No. %1</source>
        <translation>Trigger ausgelöst bei Nr. %1</translation>
    </message>
    <message>
        <source>Symbolic Decoding</source>
        <translation>Symbolische Dekodierung</translation>
    </message>
    <message>
        <source>Recent &amp;Files</source>
        <translation>&amp;Zuletzt geöffnete Dateien</translation>
    </message>
    <message>
        <source>No connection to the main application</source>
        <translation>Keine Verbindung zur Hauptanwendung</translation>
    </message>
    <message>
        <source>&amp;All CAN Telegrams</source>
        <translation>&amp;Alle CAN-Telegramme</translation>
    </message>
    <message>
        <source>&amp;CAN</source>
        <translation>&amp;CAN</translation>
    </message>
    <message>
        <source>&amp;CSV-File...</source>
        <translation>&amp;CSV-Datei...</translation>
    </message>
    <message>
        <source>&amp;Clear View</source>
        <translation>Ansicht &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Spalten</translation>
    </message>
    <message>
        <source>&amp;Debug</source>
        <translation>&amp;Debug</translation>
    </message>
    <message>
        <source>&amp;Decoded CAN Telegrams</source>
        <translation>&amp;Dekodierte CAN-Telegramme</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Filter...</source>
        <translation>&amp;Filter...</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>&amp;Font...</source>
        <translation>Schrift&amp;art...</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>&amp;Most recent</source>
        <translation>&amp;Neueste</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;No CAN Telegrams</source>
        <translation>&amp;Keine CAN-Telegramme</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>Über&amp;schreiben</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>&amp;Eigenschaften...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Scroll</source>
        <translation>&amp;Rollen</translation>
    </message>
    <message>
        <source>&amp;Start CAN Controller</source>
        <translation>CAN-Controller &amp;starten</translation>
    </message>
    <message>
        <source>&amp;Trigger...</source>
        <translation>&amp;Trigger...</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Add Messages</source>
        <translation>Nachrichten hinzufügen</translation>
    </message>
    <message>
        <source>Automatic Column Width</source>
        <translation>Automatische Spaltenbreite</translation>
    </message>
    <message>
        <source>CAN &amp;ID hex</source>
        <translation>CAN-&amp;ID hex</translation>
    </message>
    <message>
        <source>CAN Telegrams</source>
        <translation>CAN-Telegramme</translation>
    </message>
    <message>
        <source>CAN controller inactive</source>
        <translation>CAN-Controller inaktiv</translation>
    </message>
    <message>
        <source>Continue Receiving</source>
        <translation>Empfang fortsetzen</translation>
    </message>
    <message>
        <source>Data &amp;hex</source>
        <translation>Daten &amp;hex</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>&amp;Rückwärts suchen</translation>
    </message>
    <message>
        <source>No CAN controller available</source>
        <translation>Kein CAN-Controller verfügbar</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Receive stopped</source>
        <translation>Empfang angehalten</translation>
    </message>
    <message>
        <source>Remaining telegrams: %1/%2</source>
        <translation>Verbleibende Telegramme: %1/%2</translation>
    </message>
    <message>
        <source>Reset Columns</source>
        <translation>Spalten zurücksetzen</translation>
    </message>
    <message>
        <source>Reset Window Layout</source>
        <translation>Fensteranordnung zurücksetzen</translation>
    </message>
    <message>
        <source>S&amp;top CAN Controller</source>
        <translation>CAN-Controller s&amp;toppen</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Se&amp;ttings...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>Show &amp;Undefined Data</source>
        <translation>&amp;Undefinierte Daten anzeigen</translation>
    </message>
    <message>
        <source>Show CAN &amp;Telegrams</source>
        <translation>CAN-&amp;Telegramme anzeigen</translation>
    </message>
    <message>
        <source>Stop Receiving</source>
        <translation>Empfang anhalten</translation>
    </message>
    <message>
        <source>Symbolic &amp;Decoding</source>
        <translation>Symbolische &amp;Dekodierung</translation>
    </message>
    <message>
        <source>Time Stamp &amp;Relative</source>
        <translation>Zeitstempel &amp;relativ</translation>
    </message>
    <message>
        <source>Vantik &amp;Receive List...</source>
        <translation>Vantik-&amp;Empfangsliste...</translation>
    </message>
    <message>
        <source>Vantik &amp;Trace...</source>
        <translation>Vantik-&amp;Trace...</translation>
    </message>
    <message>
        <source>candump &amp;Log...</source>
        <translation>candump-&amp;Log...</translation>
    </message>
    <message>
        <source>candump Log...</source>
        <translation>candump-Log...</translation>
    </message>
    <message>
        <source>Bus off</source>
        <translation>Bus-Off</translation>
    </message>
    <message>
        <source>Bus status OK</source>
        <translation>Busstatus OK</translation>
    </message>
    <message>
        <source>Bus status warning</source>
        <translation>Busstatus Warnung</translation>
    </message>
    <message>
        <source>Tool bar</source>
        <translation>Symbolleiste</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>The path is too long to be imported: </source>
        <translation>Der Pfad ist zu lang für den Import: </translation>
    </message>
    <message>
        <source>Statistics of a S&amp;pan...</source>
        <translation>Statistik eines Ab&amp;schnitts...</translation>
    </message>
    <message>
        <source>Bus load over the last second, frames counted with worst-case stuffing</source>
        <translation>Buslast der letzten Sekunde, Rahmen mit ungünstigstem Bitstuffing gezählt</translation>
    </message>
    <message>
        <source>Bus load: %1 %</source>
        <translation>Buslast: %1 %</translation>
    </message>
    <message>
        <source>Lost: %1</source>
        <translation>Verloren: %1</translation>
    </message>
    <message>
        <source>Telegrams lost on the way: %1
Packages dropped by the receive queue: %2
Overruns reported by the CAN controller: %3
Telegrams the main application withheld while the window was behind: %4
Last loss: %5</source>
        <translation>Unterwegs verlorene Telegramme: %1
Von der Empfangswarteschlange verworfene Pakete: %2
Vom CAN-Controller gemeldete Überläufe: %3
Von der Hauptanwendung zurückgehaltene Telegramme, während das Fenster im Rückstand war: %4
Letzter Verlust: %5</translation>
    </message>
    <message>
        <source>&amp;Plot</source>
        <translation>&amp;Plotten</translation>
    </message>
    <message>
        <source>Signal Plot</source>
        <translation>Signalverlauf</translation>
    </message>
    <message>
        <source>The trigger&apos;s signal condition does not fit the symbol files (%1): the trigger does not fire until it is corrected.</source>
        <translation>Die Signalbedingung des Triggers passt nicht zu den Symboldateien (%1): Der Trigger löst erst aus, wenn sie korrigiert ist.</translation>
    </message>
    <message>
        <source>Reading: %1 telegrams</source>
        <translation>Gelesen: %1 Telegramme</translation>
    </message>
    <message>
        <source>Filtering the recording...</source>
        <translation>Die Aufzeichnung wird gefiltert ...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 was cut short or replaced while it was shown; the view of it was closed.</source>
        <translation>%1 wurde gekürzt oder ersetzt, während die Datei angezeigt wurde; ihre Ansicht wurde geschlossen.</translation>
    </message>
    <message>
        <source>%1 holds the first %2 telegrams of the recording's %3, the most a document keeps; the other %4 stay in the files it was read from.</source>
        <translation>%1 enthält die ersten %2 der %3 Telegramme der Aufzeichnung, so viele, wie ein Dokument höchstens aufnimmt; die übrigen %4 bleiben in den Dateien, aus denen sie gelesen wurde.</translation>
    </message>
    <message>
        <source>Exporting the recording...</source>
        <translation>Die Aufzeichnung wird exportiert ...</translation>
    </message>
    <message>
        <source>&amp;Signals...</source>
        <translation>&amp;Signale...</translation>
    </message>
    <message>
        <source>New Symbol File from &amp;Recording...</source>
        <translation>Neue Symboldatei aus der &amp;Aufzeichnung...</translation>
    </message>
    <message>
        <source>New Symbol File from Recording</source>
        <translation>Neue Symboldatei aus der Aufzeichnung</translation>
    </message>
    <message>
        <source>DBC files (*.dbc)</source>
        <translation>DBC-Dateien (*.dbc)</translation>
    </message>
    <message>
        <source>Add Bits to Symbol &amp;File...</source>
        <translation>Bits zur Symbol&amp;datei hinzufügen...</translation>
    </message>
</context>
<context>
    <name>TelegramListView</name>
    <message>
        <source>Channel %1</source>
        <translation>Kanal %1</translation>
    </message>
    <message>
        <source>Remote frame (length = %1)</source>
        <translation>Remote-Rahmen (Länge = %1)</translation>
    </message>
    <message>
        <source>Overrun</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>CAN ID (dec)</source>
        <translation>CAN-ID (dez)</translation>
    </message>
    <message>
        <source>CAN ID (hex)</source>
        <translation>CAN-ID (hex)</translation>
    </message>
    <message>
        <source>Consecutively numbering of messages</source>
        <translation>Fortlaufende Nummerierung der Nachrichten</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>DLC</source>
        <translation>DLC</translation>
    </message>
    <message>
        <source>Data (ASCII)</source>
        <translation>Daten (ASCII)</translation>
    </message>
    <message>
        <source>Data (dec)</source>
        <translation>Daten (dez)</translation>
    </message>
    <message>
        <source>Data (decoded)</source>
        <translation>Daten (dekodiert)</translation>
    </message>
    <message>
        <source>Data (hex)</source>
        <translation>Daten (hex)</translation>
    </message>
    <message>
        <source>Data bytes of the message in ASCII view</source>
        <translation>Datenbytes der Nachricht in ASCII-Darstellung</translation>
    </message>
    <message>
        <source>Data bytes of the message</source>
        <translation>Datenbytes der Nachricht</translation>
    </message>
    <message>
        <source>Ext: Extended Frame Format
RTR: Remote Frame</source>
        <translation>Ext: Erweitertes Rahmenformat
RTR: Remote-Rahmen</translation>
    </message>
    <message>
        <source>FD: CAN FD Frame
BRS: Baudrate Switch</source>
        <translation>FD: CAN-FD-Rahmen
BRS: Bitratenumschaltung</translation>
    </message>
    <message>
        <source>Message identifier</source>
        <translation>Nachrichtenkennung</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nr</translation>
    </message>
    <message>
        <source>Number of bytes of data</source>
        <translation>Anzahl der Datenbytes</translation>
    </message>
    <message>
        <source>Number of messages to the associated message identifier</source>
        <translation>Anzahl der Nachrichten zur zugehörigen Nachrichtenkennung</translation>
    </message>
    <message>
        <source>SR: Self sent message</source>
        <translation>SR: Selbst gesendete Nachricht</translation>
    </message>
    <message>
        <source>Time stamp (absolute)</source>
        <translation>Zeitstempel (absolut)</translation>
    </message>
    <message>
        <source>Time stamp (relative)</source>
        <translation>Zeitstempel (relativ)</translation>
    </message>
    <message>
        <source>Time stamp of the message relative to the previous
Format: &lt;second&gt;,&lt;millisecond&gt;,&lt;microsecond&gt;</source>
        <translation>Zeitstempel der Nachricht relativ zur vorherigen
Format: &lt;Sekunde&gt;,&lt;Millisekunde&gt;,&lt;Mikrosekunde&gt;</translation>
    </message>
    <message>
        <source>Time stamp of the message
Format: &lt;date&gt; &lt;hour&gt;:&lt;minute&gt;:&lt;second&gt;,&lt;millisecond&gt;,&lt;microsecond&gt;</source>
        <translation>Zeitstempel der Nachricht
Format: &lt;Datum&gt; &lt;Stunde&gt;:&lt;Minute&gt;:&lt;Sekunde&gt;,&lt;Millisekunde&gt;,&lt;Mikrosekunde&gt;</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Spalten</translation>
    </message>
    <message>
        <source>Automatic Column Width</source>
        <translation>Automatische Spaltenbreite</translation>
    </message>
    <message>
        <source>Maximum: %1
Average: %2
Minimum: %3
Std-Dev: %4</source>
        <translation>Maximum: %1
Mittelwert: %2
Minimum: %3
Std-Abw.: %4</translation>
    </message>
    <message>
        <source>Reset Columns</source>
        <translation>Spalten zurücksetzen</translation>
    </message>
    <message>
        <source>Statistic</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>CAN-ID</source>
        <translation>CAN-ID</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>Time Stamp</source>
        <translation>Zeitstempel</translation>
    </message>
    <message>
        <source>CAN controller - Bus off</source>
        <translation>CAN-Controller - Bus-Off</translation>
    </message>
    <message>
        <source>CAN controller started</source>
        <translation>CAN-Controller gestartet</translation>
    </message>
    <message>
        <source>CAN controller stopped</source>
        <translation>CAN-Controller gestoppt</translation>
    </message>
    <message>
        <source>Receive stopped</source>
        <translation>Empfang angehalten</translation>
    </message>
    <message>
        <source>Receive continued</source>
        <translation>Empfang fortgesetzt</translation>
    </message>
</context>
<context>
    <name>ExternalSymbolEditor</name>
    <message>
        <source>The symbol editor Tessaly is not installed beside canrx (%1 is missing or not executable).</source>
        <translation>Der Symbol-Editor Tessaly ist nicht neben canrx installiert (%1 fehlt oder ist nicht ausführbar).</translation>
    </message>
    <message>
        <source>The symbol editor Tessaly could not be started (%1): %2</source>
        <translation>Der Symbol-Editor Tessaly konnte nicht gestartet werden (%1): %2</translation>
    </message>
    <message>
        <source>The path of the symbol file is too long for the running symbol editor Tessaly (at most %1 bytes):
%2</source>
        <translation>Der Pfad der Symboldatei ist für den laufenden Symbol-Editor Tessaly zu lang (höchstens %1 Bytes):
%2</translation>
    </message>
    <message>
        <source>The running symbol editor Tessaly did not take the selection. It may still be starting; please try again.</source>
        <translation>Der laufende Symbol-Editor Tessaly hat die Auswahl nicht übernommen. Möglicherweise wird er noch gestartet; bitte versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>CopyDataChannel</name>
    <message>
        <source>Another program already receives under the name %1.</source>
        <translation>Ein anderes Programm empfängt bereits unter dem Namen %1.</translation>
    </message>
    <message>
        <source>Cannot receive under the name %1: %2</source>
        <translation>Unter dem Namen %1 kann nicht empfangen werden: %2</translation>
    </message>
</context>
<context>
    <name>SymbolFilePanel</name>
    <message>
        <source>Read again</source>
        <translation>Neu einlesen</translation>
    </message>
    <message>
        <source>Reads the selected file again; the other files keep decoding as they are.</source>
        <translation>Liest die gewählte Datei neu ein; die anderen Dateien dekodieren unverändert weiter.</translation>
    </message>
    <message>
        <source>Further file</source>
        <translation>Weitere Datei</translation>
    </message>
    <message>
        <source>Decodes with a further symbol file; the first file that defines an identifier decodes it.</source>
        <translation>Dekodiert mit einer weiteren Symboldatei; die erste Datei, die einen Identifier definiert, dekodiert ihn.</translation>
    </message>
    <message>
        <source>Remove from decoding</source>
        <translation>Aus der Dekodierung entfernen</translation>
    </message>
    <message>
        <source>No longer decodes with the selected file; the file stays in the folder.</source>
        <translation>Dekodiert nicht mehr mit der gewählten Datei; die Datei bleibt im Ordner.</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>The selected file decodes before the one above it.</source>
        <translation>Die gewählte Datei dekodiert vor der Datei darüber.</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>The selected file decodes after the one below it.</source>
        <translation>Die gewählte Datei dekodiert nach der Datei darunter.</translation>
    </message>
    <message>
        <source>The channel whose telegrams the selected file decodes.</source>
        <translation>Der Kanal, dessen Telegramme die gewählte Datei dekodiert.</translation>
    </message>
    <message>
        <source>all channels</source>
        <translation>alle Kanäle</translation>
    </message>
    <message>
        <source>channel %1</source>
        <translation>Kanal %1</translation>
    </message>
    <message>
        <source>not in the folder</source>
        <translation>nicht im Ordner</translation>
    </message>
    <message>
        <source>Every symbol file of the folder decodes already.</source>
        <translation>Jede Symboldatei des Ordners dekodiert bereits.</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Beobachten</translation>
    </message>
    <message>
        <source>Adds the selected signals to the signal watch panel.</source>
        <translation>Fügt die gewählten Signale der Signalbeobachtung hinzu.</translation>
    </message>
    <message>
        <source>Sent by %1</source>
        <translation>Gesendet von %1</translation>
    </message>
    <message>
        <source>Cycle time %1 ms</source>
        <translation>Zykluszeit %1 ms</translation>
    </message>
    <message>
        <source>J1939 parameter group: decodes its PGN from every sender</source>
        <translation>J1939-Parametergruppe: dekodiert ihre PGN von jedem Sender</translation>
    </message>
    <message>
        <source>Motorola</source>
        <translation>Motorola</translation>
    </message>
    <message>
        <source>Intel</source>
        <translation>Intel</translation>
    </message>
    <message>
        <source>Start bit %1, %2 bits, %3</source>
        <translation>Startbit %1, %2 Bit, %3</translation>
    </message>
    <message>
        <source>Range %1 to %2 %3; a value outside it is shown as it is</source>
        <translation>Bereich %1 bis %2 %3; ein Wert außerhalb wird unverändert angezeigt</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Botschaften</translation>
    </message>
    <message>
        <source>Signals</source>
        <translation>Signale</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>Start bit</source>
        <translation>Startbit</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Factor</source>
        <translation>Faktor</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Einheit</translation>
    </message>
    <message>
        <source>Select a symbol file.</source>
        <translation>Wählen Sie eine Symboldatei aus.</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Creates a new symbol file.
New</source>
        <translation>Erstellt eine neue Symboldatei.
Neu</translation>
    </message>
    <message>
        <source>Import an existing symbol file.
Add</source>
        <translation>Eine vorhandene Symboldatei importieren.
Hinzufügen</translation>
    </message>
    <message>
        <source>Open the CAN Symbol Editor for editing the symbol file.
Edit</source>
        <translation>Den CAN-Symbol-Editor zum Bearbeiten der Symboldatei öffnen.
Bearbeiten</translation>
    </message>
    <message>
        <source>Delete the symbol file.
Delete</source>
        <translation>Die Symboldatei löschen.
Löschen</translation>
    </message>
    <message>
        <source>Open the folder with all symbol files.</source>
        <translation>Den Ordner mit allen Symboldateien öffnen.</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Shows only decoded rows whose name or data contain this text.</source>
        <translation>Zeigt nur dekodierte Zeilen, deren Name oder Daten diesen Text enthalten.</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>Umkehren</translation>
    </message>
    <message>
        <source>Shows the decoded rows that do not contain the filter text.</source>
        <translation>Zeigt die dekodierten Zeilen, die den Filtertext nicht enthalten.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Searches the message names for the filter text.</source>
        <translation>Sucht den Filtertext in den Botschaftsnamen.</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>Searches the decoded data for the filter text.</source>
        <translation>Sucht den Filtertext in den dekodierten Daten.</translation>
    </message>
    <message>
        <source>"%1" cannot be a symbol file name: it must not be empty and must not contain a folder separator or "..".</source>
        <translation>„%1“ kann kein Name einer Symboldatei sein: Er darf nicht leer sein und weder ein Ordnertrennzeichen noch „..“ enthalten.</translation>
    </message>
    <message>
        <source>%1 already exists and is not a symbol file.</source>
        <translation>%1 existiert bereits und ist keine Symboldatei.</translation>
    </message>
    <message>
        <source>%1 is a link; only a file itself can be added.</source>
        <translation>%1 ist ein Verweis; nur eine Datei selbst kann hinzugefügt werden.</translation>
    </message>
    <message>
        <source>%1 is not a regular file and cannot be added.</source>
        <translation>%1 ist keine reguläre Datei und kann nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>%1 is neither a symbol file (*.symx) nor a DBC file (*.dbc).</source>
        <translation>%1 ist weder eine Symboldatei (*.symx) noch eine DBC-Datei (*.dbc).</translation>
    </message>
    <message>
        <source>Symbol and DBC Files (*.symx *.dbc)</source>
        <translation>Symbol- und DBC-Dateien (*.symx *.dbc)</translation>
    </message>
    <message>
        <source>DBC Files (*.dbc)</source>
        <translation>DBC-Dateien (*.dbc)</translation>
    </message>
    <message>
        <source>The DBC file was added. What a symbol file cannot hold was left out:</source>
        <translation>Die DBC-Datei wurde hinzugefügt. Was eine Symboldatei nicht aufnehmen kann, wurde ausgelassen:</translation>
    </message>
    <message>
        <source>... and %1 more.</source>
        <translation>... und %1 weitere.</translation>
    </message>
    <message>
        <source>%1 in the symbol folder is not a regular file and is left as it is.</source>
        <translation>%1 im Symbolordner ist keine reguläre Datei und bleibt unverändert.</translation>
    </message>
    <message>
        <source>The symbol editor is not installed.</source>
        <translation>Der Symbol-Editor ist nicht installiert.</translation>
    </message>
    <message>
        <source>%1 is not a symbol file of the symbol folder and is left as it is.</source>
        <translation>%1 ist keine Symboldatei des Symbolordners und bleibt unverändert.</translation>
    </message>
    <message>
        <source>%1 could not be removed: %2</source>
        <translation>%1 konnte nicht gelöscht werden: %2</translation>
    </message>
    <message>
        <source>Plot</source>
        <translation>Plotten</translation>
    </message>
    <message>
        <source>Plots the selected signals over time.</source>
        <translation>Zeigt den Verlauf der ausgewählten Signale über der Zeit.</translation>
    </message>
</context>
<context>
    <name>ProgramSettingsDialog</name>
    <message>
        <source>Program-specific settings</source>
        <translation>Programmspezifische Einstellungen</translation>
    </message>
    <message>
        <source>Symbolic Decoding</source>
        <translation>Symbolische Dekodierung</translation>
    </message>
    <message>
        <source>Path of the symbol files:</source>
        <translation>Pfad der Symboldateien:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Select a folder.</source>
        <translation>Wählen Sie einen Ordner aus.</translation>
    </message>
</context>
<context>
    <name>DocumentSettingsDialog</name>
    <message>
        <source>Receive CAN - Settings</source>
        <translation>Empfang CAN - Einstellungen</translation>
    </message>
    <message>
        <source>e.g. 100-1FF, 7DF</source>
        <translation>z. B. 100-1FF, 7DF</translation>
    </message>
    <message>
        <source>Hexadecimal IDs and ranges, separated by commas or blanks</source>
        <translation>Hexadezimale IDs und Bereiche, getrennt durch Kommas oder Leerzeichen</translation>
    </message>
    <message>
        <source>Move to filtered</source>
        <translation>Zu den gefilterten</translation>
    </message>
    <message>
        <source>Move to accepted</source>
        <translation>Zu den akzeptierten</translation>
    </message>
    <message>
        <source>Moves the typed IDs to &quot;IDs filtered&quot;</source>
        <translation>Verschiebt die eingegebenen IDs nach &quot;Gefilterte IDs&quot;</translation>
    </message>
    <message>
        <source>Moves the typed IDs to &quot;IDs accepted&quot;</source>
        <translation>Verschiebt die eingegebenen IDs nach &quot;Akzeptierte IDs&quot;</translation>
    </message>
    <message>
        <source>IDs to move:</source>
        <translation>Zu verschiebende IDs:</translation>
    </message>
    <message>
        <source>Type the IDs to move, e.g. 100-1FF, 7DF.</source>
        <translation>Geben Sie die zu verschiebenden IDs ein, z. B. 100-1FF, 7DF.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a hexadecimal ID nor a range of them; nothing was moved.</source>
        <translation>&quot;%1&quot; ist weder eine hexadezimale ID noch ein Bereich davon; nichts wurde verschoben.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; goes beyond 7FF, the largest standard ID; nothing was moved.</source>
        <translation>&quot;%1&quot; geht über 7FF hinaus, die größte Standard-ID; nichts wurde verschoben.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ends before it starts; nothing was moved.</source>
        <translation>&quot;%1&quot; endet, bevor er beginnt; nichts wurde verschoben.</translation>
    </message>
    <message>
        <source>The mask filter replaces the IDs you moved between the lists by hand. Switch the mask filter on?</source>
        <translation>Der Maskenfilter ersetzt die IDs, die Sie von Hand zwischen den Listen verschoben haben. Maskenfilter einschalten?</translation>
    </message>
    <message>
        <source>%1 Receive CAN - Settings</source>
        <translation>%1 Empfang CAN - Einstellungen</translation>
    </message>
    <message>
        <source>Document-specific settings
This information will be stored in the document</source>
        <translation>Dokumentspezifische Einstellungen
Diese Angaben werden im Dokument gespeichert</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>Record error frames</source>
        <translation>Error-Frames aufzeichnen</translation>
    </message>
    <message>
        <source>Record user interactions
(e.g. start/stop CAN controller)</source>
        <translation>Benutzeraktionen aufzeichnen
(z.B. CAN-Controller starten/stoppen)</translation>
    </message>
    <message>
        <source>Limit number of telegrams:</source>
        <translation>Anzahl der Telegramme begrenzen:</translation>
    </message>
    <message>
        <source>(max. 1,000,000)</source>
        <translation>(max. 1.000.000)</translation>
    </message>
    <message>
        <source>Mark changes in data bytes</source>
        <translation>Änderungen in Datenbytes markieren</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Reset marker</source>
        <translation>Markierung zurücksetzen</translation>
    </message>
    <message>
        <source>Enable Filter</source>
        <translation>Filter aktivieren</translation>
    </message>
    <message>
        <source>Mask filter</source>
        <translation>Maskenfilter</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Maske</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>IDs filtered</source>
        <translation>Gefilterte IDs</translation>
    </message>
    <message>
        <source>IDs accepted</source>
        <translation>Akzeptierte IDs</translation>
    </message>
    <message>
        <source>Accept the selected IDs</source>
        <translation>Ausgewählte IDs akzeptieren</translation>
    </message>
    <message>
        <source>Filter the selected IDs</source>
        <translation>Ausgewählte IDs filtern</translation>
    </message>
    <message>
        <source>Filter all IDs</source>
        <translation>Alle IDs filtern</translation>
    </message>
    <message>
        <source>Accept all IDs</source>
        <translation>Alle IDs akzeptieren</translation>
    </message>
    <message>
        <source>The configuration of the filter settings is not possible from the network. The settings of the computer on which the CAN interface is connected are valid.</source>
        <translation>Die Filtereinstellungen können nicht über das Netzwerk konfiguriert werden. Es gelten die Einstellungen des Computers, an den das CAN-Interface angeschlossen ist.</translation>
    </message>
    <message>
        <source>The configuration of the trigger settings is not possible from the network. The settings of the computer on which the CAN interface is connected are valid.</source>
        <translation>Die Triggereinstellungen können nicht über das Netzwerk konfiguriert werden. Es gelten die Einstellungen des Computers, an den das CAN-Interface angeschlossen ist.</translation>
    </message>
    <message>
        <source>Enable Trigger</source>
        <translation>Trigger aktivieren</translation>
    </message>
    <message>
        <source>Trigger condition:</source>
        <translation>Triggerbedingung:</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nach</translation>
    </message>
    <message>
        <source>telegrams</source>
        <translation>Telegrammen</translation>
    </message>
    <message>
        <source>Stop Receiving</source>
        <translation>Empfang anhalten</translation>
    </message>
    <message>
        <source>Stop CAN Controller</source>
        <translation>CAN-Controller stoppen</translation>
    </message>
    <message>
        <source>Bit rate (bit/s):</source>
        <translation>Bitrate (bit/s):</translation>
    </message>
    <message>
        <source>CAN FD data bit rate (bit/s):</source>
        <translation>CAN-FD-Datenbitrate (bit/s):</translation>
    </message>
    <message>
        <source>Preview on this recording</source>
        <translation>Vorschau auf diese Aufzeichnung</translation>
    </message>
    <message>
        <source>Shows what these settings would have done to the telegrams in memory</source>
        <translation>Zeigt, was diese Einstellungen mit den Telegrammen im Speicher gemacht hätten</translation>
    </message>
    <message>
        <source>telegram No. %1</source>
        <translation>Telegramm Nr. %1</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>Durchgelassen</translation>
    </message>
    <message>
        <source>Blocked</source>
        <translation>Gesperrt</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Of the %1 telegrams in memory the filter would pass %2 and block %3. Error frames, overruns and events always pass (%4).</source>
        <translation>Von den %1 Telegrammen im Speicher würde der Filter %2 durchlassen und %3 sperren. Error Frames, Überläufe und Ereignisse passieren immer (%4).</translation>
    </message>
    <message>
        <source>The trigger is off.</source>
        <translation>Der Trigger ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>The trigger would never fire on this recording.</source>
        <translation>Der Trigger würde bei dieser Aufzeichnung nie auslösen.</translation>
    </message>
    <message>
        <source>The trigger would fire at %1.</source>
        <translation>Der Trigger würde bei %1 auslösen.</translation>
    </message>
    <message>
        <source>The CAN controller would stop after %1.</source>
        <translation>Der CAN-Controller würde nach %1 anhalten.</translation>
    </message>
    <message>
        <source>Receiving would stop after %1.</source>
        <translation>Der Empfang würde nach %1 anhalten.</translation>
    </message>
    <message>
        <source>The recording ends before reception would stop.</source>
        <translation>Die Aufzeichnung endet, bevor der Empfang anhalten würde.</translation>
    </message>
    <message>
        <source>A condition on the frame&apos;s decoded signals that an identifier or data trigger must meet as well. With one, this window runs the trigger itself.</source>
        <translation>Eine Bedingung an die dekodierten Signale der Botschaft, die ein ID- oder Datentrigger zusätzlich erfüllen muss. Mit ihr führt dieses Fenster den Trigger selbst aus.</translation>
    </message>
    <message>
        <source>and the signals meet, e.g. EngineSpeed &gt; 3000</source>
        <translation>und die Signale erfüllen, z. B. EngineSpeed &gt; 3000</translation>
    </message>
</context>
<context>
    <name>FindDialog</name>
    <message>
        <source>Or a condition on decoded signals:</source>
        <translation>Oder eine Bedingung an dekodierte Signale:</translation>
    </message>
    <message>
        <source>e.g. EngineSpeed &gt; 3000 and Gear == &quot;D&quot;</source>
        <translation>z. B. EngineSpeed &gt; 3000 and Gear == &quot;D&quot;</translation>
    </message>
    <message>
        <source>A condition on signals needs a symbol file.</source>
        <translation>Eine Bedingung an Signale braucht eine Symboldatei.</translation>
    </message>
    <message>
        <source>No telegram meets the condition %1.</source>
        <translation>Kein Telegramm erfüllt die Bedingung %1.</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Search key:</source>
        <translation>Suchbegriff:</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>&amp;Move Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>M&amp;ove Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The requested CAN-ID can not be found.</source>
        <translation>Die gesuchte CAN-ID wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The requested search key can not be found.</source>
        <translation>Der gesuchte Suchbegriff wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Searching the recording...</source>
        <translation>Die Aufzeichnung wird durchsucht ...</translation>
    </message>
</context>
<context>
    <name>TelegramKeyEditor</name>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>CAN ID (hex)</source>
        <translation>CAN-ID (hex)</translation>
    </message>
    <message>
        <source>CAN ID (dec)</source>
        <translation>CAN-ID (dez)</translation>
    </message>
    <message>
        <source>Data (hex)</source>
        <translation>Daten (hex)</translation>
    </message>
    <message>
        <source>Data (dec)</source>
        <translation>Daten (dez)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Overrun</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>CAN controller started</source>
        <translation>CAN-Controller gestartet</translation>
    </message>
    <message>
        <source>CAN controller stopped</source>
        <translation>CAN-Controller gestoppt</translation>
    </message>
    <message>
        <source>CAN controller - Bus off</source>
        <translation>CAN-Controller - Bus-Off</translation>
    </message>
    <message>
        <source>Receive stopped</source>
        <translation>Empfang angehalten</translation>
    </message>
    <message>
        <source>Receive continued</source>
        <translation>Empfang fortgesetzt</translation>
    </message>
    <message>
        <source>CAN-ID:</source>
        <translation>CAN-ID:</translation>
    </message>
    <message>
        <source>Data:</source>
        <translation>Daten:</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>hexadecimal</source>
        <translation>hexadezimal</translation>
    </message>
    <message>
        <source>decimal</source>
        <translation>dezimal</translation>
    </message>
    <message>
        <source>ID type</source>
        <translation>ID-Typ</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>extended</source>
        <translation>erweitert</translation>
    </message>
    <message>
        <source>RTR</source>
        <translation>RTR</translation>
    </message>
    <message>
        <source>&amp;0</source>
        <translation>&amp;0</translation>
    </message>
    <message>
        <source>&amp;1</source>
        <translation>&amp;1</translation>
    </message>
</context>
<context>
    <name>SpanStatisticsDialog</name>
    <message>
        <source>Computing the statistics of the span...</source>
        <translation>Die Statistik der Spanne wird berechnet ...</translation>
    </message>
    <message>
        <source>Statistics of a Span</source>
        <translation>Statistik eines Abschnitts</translation>
    </message>
    <message>
        <source>From No.:</source>
        <translation>Von Nr.:</translation>
    </message>
    <message>
        <source>To No.:</source>
        <translation>Bis Nr.:</translation>
    </message>
    <message>
        <source>&amp;Compute</source>
        <translation>&amp;Berechnen</translation>
    </message>
    <message>
        <source>Cop&amp;y</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>CSV &amp;exportieren...</translation>
    </message>
    <message>
        <source>Computing...</source>
        <translation>Wird berechnet...</translation>
    </message>
    <message>
        <source>There are no statistics to export.</source>
        <translation>Es gibt keine Statistik zum Exportieren.</translation>
    </message>
    <message>
        <source>Export Statistics</source>
        <translation>Statistik exportieren</translation>
    </message>
    <message>
        <source>CSV Files (*.csv);;All Files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The statistics could not be exported.</source>
        <translation>Die Statistik konnte nicht exportiert werden.</translation>
    </message>
</context>
<context>
    <name>SpanStatistics</name>
    <message>
        <source>Identifier</source>
        <translation>Kennung</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>Min (ms)</source>
        <translation>Min. (ms)</translation>
    </message>
    <message>
        <source>Max (ms)</source>
        <translation>Max. (ms)</translation>
    </message>
    <message>
        <source>Mean (ms)</source>
        <translation>Mittel (ms)</translation>
    </message>
    <message>
        <source>Std-Dev (ms)</source>
        <translation>Std.-Abw. (ms)</translation>
    </message>
    <message>
        <source>No. %1 to %2: %3 telegrams in %4 s (%5/s), bus load %6 %</source>
        <translation>Nr. %1 bis %2: %3 Telegramme in %4 s (%5/s), Buslast %6 %</translation>
    </message>
    <message>
        <source>Overrun</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Fehler %1</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>Remote</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>No. %1 to %2: 1 telegram in %4 s (%5/s), bus load %6 %</source>
        <translation>Nr. %1 bis %2: 1 Telegramm in %4 s (%5/s), Buslast %6 %</translation>
    </message>
</context>
<context>
    <name>SignalPlot</name>
    <message>
        <source>%1 (%2, %3 s)</source>
        <translation>%1 (%2, %3 s)</translation>
    </message>
    <message>
        <source>%1 holds a receive window&apos;s lists, not a recording.</source>
        <translation>%1 enthält die Listen eines Empfangsfensters, keine Aufzeichnung.</translation>
    </message>
    <message>
        <source>Add Signals from File</source>
        <translation>Signale aus Datei hinzufügen</translation>
    </message>
    <message>
        <source>Add from File...</source>
        <translation>Aus Datei...</translation>
    </message>
    <message>
        <source>Adds the plotted signals of another recording, moved by a time offset</source>
        <translation>Fügt die gezeichneten Signale einer anderen Aufzeichnung hinzu, um einen Zeitversatz verschoben</translation>
    </message>
    <message>
        <source>Gives each signal a band and a scale of its own</source>
        <translation>Gibt jedem Signal einen eigenen Streifen und eine eigene Skala</translation>
    </message>
    <message>
        <source>Plot signals of this recording first: the file is read for the same signals.</source>
        <translation>Zeichnen Sie zuerst Signale dieser Aufzeichnung: Die Datei wird nach denselben Signalen gelesen.</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>%1 wird gelesen...</translation>
    </message>
    <message>
        <source>Recordings (%1)</source>
        <translation>Aufzeichnungen (%1)</translation>
    </message>
    <message>
        <source>Seconds the file&apos;s signals are moved by (negative: earlier):</source>
        <translation>Sekunden, um die die Signale der Datei verschoben werden (negativ: früher):</translation>
    </message>
    <message>
        <source>Stacked</source>
        <translation>Gestapelt</translation>
    </message>
    <message>
        <source>The picture could not be saved as %1: %2</source>
        <translation>Das Bild konnte nicht als %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Time Offset</source>
        <translation>Zeitversatz</translation>
    </message>
    <message>
        <source>the plot has no picture</source>
        <translation>der Plot hat kein Bild</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>CSV exportieren...</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>CSV exportieren</translation>
    </message>
    <message>
        <source>Saves the values of the shown time span as CSV</source>
        <translation>Speichert die Werte der gezeigten Zeitspanne als CSV</translation>
    </message>
    <message>
        <source>Click to place cursor A, Shift+click for cursor B.</source>
        <translation>Klicken setzt Cursor A, Umschalt+Klicken Cursor B.</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>Zeit (s)</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Alles zeigen</translation>
    </message>
    <message>
        <source>Shows the whole recording (Home)</source>
        <translation>Zeigt die ganze Aufzeichnung (Pos1)</translation>
    </message>
    <message>
        <source>Follow</source>
        <translation>Mitlaufen</translation>
    </message>
    <message>
        <source>Keeps the newest values in view (End)</source>
        <translation>Hält die neuesten Werte im Blick (Ende)</translation>
    </message>
    <message>
        <source>Export PNG...</source>
        <translation>Als PNG exportieren...</translation>
    </message>
    <message>
        <source>Export PNG</source>
        <translation>Als PNG exportieren</translation>
    </message>
    <message>
        <source>Saves the plot as a picture</source>
        <translation>Speichert den Verlauf als Bild</translation>
    </message>
    <message>
        <source>Remove Signals</source>
        <translation>Signale entfernen</translation>
    </message>
    <message>
        <source>Removes every signal from the plot</source>
        <translation>Entfernt alle Signale aus dem Verlauf</translation>
    </message>
    <message>
        <source>(no unit)</source>
        <translation>(ohne Einheit)</translation>
    </message>
    <message>
        <source>Choose decoded signal rows or signals of the symbol file and Plot.</source>
        <translation>Dekodierte Signalzeilen oder Signale der Symboldatei wählen und Plotten.</translation>
    </message>
    <message>
        <source>Point at the plot to read the values.</source>
        <translation>Auf den Verlauf zeigen, um die Werte abzulesen.</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>No</source>
        <translation>Nr</translation>
    </message>
    <message>
        <source>Time stamp (absolute)</source>
        <translation>Zeitstempel (absolut)</translation>
    </message>
    <message>
        <source>Time stamp (relative)</source>
        <translation>Zeitstempel (relativ)</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>CAN ID (hex)</source>
        <translation>CAN-ID (hex)</translation>
    </message>
    <message>
        <source>CAN ID (dec)</source>
        <translation>CAN-ID (dez)</translation>
    </message>
    <message>
        <source>Data (hex)</source>
        <translation>Daten (hex)</translation>
    </message>
    <message>
        <source>Data (dec)</source>
        <translation>Daten (dez)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Data (decoded)</source>
        <translation>Daten (dekodiert)</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>.Byte</source>
        <translation>.Byte</translation>
    </message>
    <message>
        <source>Overrun</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>CAN controller started</source>
        <translation>CAN-Controller gestartet</translation>
    </message>
    <message>
        <source>CAN controller stopped</source>
        <translation>CAN-Controller gestoppt</translation>
    </message>
    <message>
        <source>Receive stopped</source>
        <translation>Empfang angehalten</translation>
    </message>
    <message>
        <source>Receive continued</source>
        <translation>Empfang fortgesetzt</translation>
    </message>
    <message>
        <source>CAN controller - Bus off</source>
        <translation>CAN-Controller - Bus-Off</translation>
    </message>
</context>
<context>
    <name>ErrorFrame</name>
    <message>
        <source>frame error</source>
        <translation>Rahmenfehler</translation>
    </message>
    <message>
        <source>bit error</source>
        <translation>Bitfehler</translation>
    </message>
    <message>
        <source>form error</source>
        <translation>Formfehler</translation>
    </message>
    <message>
        <source>stuff error</source>
        <translation>Stuff-Fehler</translation>
    </message>
    <message>
        <source>other error</source>
        <translation>anderer Fehler</translation>
    </message>
    <message>
        <source>RX: </source>
        <translation>RX: </translation>
    </message>
    <message>
        <source>TX: </source>
        <translation>TX: </translation>
    </message>
    <message>
        <source>(ID.28 to ID.21)</source>
        <translation>(ID.28 bis ID.21)</translation>
    </message>
    <message>
        <source>(start of frame)</source>
        <translation>(Rahmenbeginn)</translation>
    </message>
    <message>
        <source>(bit SRTR)</source>
        <translation>(Bit SRTR)</translation>
    </message>
    <message>
        <source>(bit IDE)</source>
        <translation>(Bit IDE)</translation>
    </message>
    <message>
        <source>(ID.20 to ID.18)</source>
        <translation>(ID.20 bis ID.18)</translation>
    </message>
    <message>
        <source>(ID.17 to ID.13)</source>
        <translation>(ID.17 bis ID.13)</translation>
    </message>
    <message>
        <source>(CRC sequence)</source>
        <translation>(CRC-Sequenz)</translation>
    </message>
    <message>
        <source>(reserved bit 0)</source>
        <translation>(reserviertes Bit 0)</translation>
    </message>
    <message>
        <source>(data field)</source>
        <translation>(Datenfeld)</translation>
    </message>
    <message>
        <source>(data length code)</source>
        <translation>(Datenlängencode)</translation>
    </message>
    <message>
        <source>(bit RTR)</source>
        <translation>(Bit RTR)</translation>
    </message>
    <message>
        <source>(reserved bit 1)</source>
        <translation>(reserviertes Bit 1)</translation>
    </message>
    <message>
        <source>(ID.4 to ID.0)</source>
        <translation>(ID.4 bis ID.0)</translation>
    </message>
    <message>
        <source>(ID.12 to ID.5)</source>
        <translation>(ID.12 bis ID.5)</translation>
    </message>
    <message>
        <source>(active error flag)</source>
        <translation>(aktives Fehlerflag)</translation>
    </message>
    <message>
        <source>(intermission)</source>
        <translation>(Intermission)</translation>
    </message>
    <message>
        <source>(tolerate dominant bits)</source>
        <translation>(tolerierte dominante Bits)</translation>
    </message>
    <message>
        <source>(passive error flag)</source>
        <translation>(passives Fehlerflag)</translation>
    </message>
    <message>
        <source>(error delimiter)</source>
        <translation>(Fehlerbegrenzer)</translation>
    </message>
    <message>
        <source>(CRC delimiter)</source>
        <translation>(CRC-Begrenzer)</translation>
    </message>
    <message>
        <source>(acknowledge slot)</source>
        <translation>(Bestätigungsfeld)</translation>
    </message>
    <message>
        <source>(end of frame)</source>
        <translation>(Rahmenende)</translation>
    </message>
    <message>
        <source>(acknowledge delimiter)</source>
        <translation>(Bestätigungsbegrenzer)</translation>
    </message>
    <message>
        <source>(overload flag)</source>
        <translation>(Überlastflag)</translation>
    </message>
</context>
<context>
    <name>FileIo</name>
    <message>
        <source>file size limit reached</source>
        <translation>Dateigrößenbeschränkung erreicht</translation>
    </message>
    <message>
        <source>cannot read %1: it is a folder, not a file</source>
        <translation>%1 kann nicht gelesen werden: Es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file (a device, pipe or socket)</source>
        <translation>%1 kann nicht gelesen werden: keine gewöhnliche Datei (ein Gerät, eine Pipe oder ein Socket)</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot follow the link %1: %2</source>
        <translation>Der Verknüpfung %1 kann nicht gefolgt werden: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot write %1: it is a folder</source>
        <translation>%1 kann nicht geschrieben werden: Es ist ein Ordner</translation>
    </message>
    <message>
        <source>cannot write %1: it is %2, not a file</source>
        <translation>%1 kann nicht geschrieben werden: Es ist %2, keine Datei</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>eine benannte Pipe</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>a special file</source>
        <translation>eine Spezialdatei</translation>
    </message>
    <message>
        <source>cannot open %1 for exclusive access: %2</source>
        <translation>%1 kann nicht für den alleinigen Zugriff geöffnet werden: %2</translation>
    </message>
    <message>
        <source>cannot write in the folder of %1: %2</source>
        <translation>Im Ordner von %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>it is shorter than when it was read</source>
        <translation>sie ist kürzer als beim Lesen</translation>
    </message>
</context>
<context>
    <name>AbandonedJournalOffer</name>
    <message>
        <source>The telegram limit of %1 is raised to %2 for this recording, so that every telegram of the journal is shown.</source>
        <translation>Die Telegrammgrenze von %1 wird für diese Aufzeichnung auf %2 angehoben, damit jedes Telegramm des Journals angezeigt wird.</translation>
    </message>
    <message>
        <source>A receive journal could not be read whole: %1

It is kept in %2 and will not be offered again; the program does not delete it.</source>
        <translation>Ein Empfangsjournal konnte nicht vollständig gelesen werden: %1

Es wird in %2 aufbewahrt und nicht noch einmal angeboten; das Programm löscht es nicht.</translation>
    </message>
    <message>
        <source>A receive journal could not be read whole: %1

It could not be put aside (%2) and stays in %3.</source>
        <translation>Ein Empfangsjournal konnte nicht vollständig gelesen werden: %1

Es konnte nicht beiseitegelegt werden (%2) und bleibt in %3.</translation>
    </message>
</context>
<context>
    <name>JournalKeeper</name>
    <message>
        <source>Journal off: %1</source>
        <translation>Journal aus: %1</translation>
    </message>
    <message>
        <source>The receive journal is off: %1

Telegrams received from now on are kept only in memory until you save the recording; if the window ends without a save, they are lost. Reception goes on, and the journal resumes by itself when writing works again.</source>
        <translation>Das Empfangsjournal ist aus: %1

Ab jetzt empfangene Telegramme liegen nur im Speicher, bis Sie die Aufzeichnung speichern; endet das Fenster ohne Speichern, gehen sie verloren. Der Empfang läuft weiter, und das Journal setzt von selbst wieder ein, sobald das Schreiben wieder gelingt.</translation>
    </message>
    <message>
        <source>Journal on again</source>
        <translation>Journal wieder an</translation>
    </message>
    <message>
        <source>The receive journal writes again. Telegrams received while it was off are kept only in memory until the recording is saved.</source>
        <translation>Das Empfangsjournal schreibt wieder. Telegramme, die empfangen wurden, während es aus war, liegen nur im Speicher, bis die Aufzeichnung gespeichert wird.</translation>
    </message>
</context>
<context>
    <name>ReceiveJournal</name>
    <message>
        <source>file size limit reached</source>
        <translation>Dateigrößenbegrenzung erreicht</translation>
    </message>
    <message>
        <source>the header of %1 is damaged</source>
        <translation>der Kopf von %1 ist beschädigt</translation>
    </message>
    <message>
        <source>%1: %2 bytes are not records of the journal (one place, at byte %4)</source>
        <translation>%1: %2 Bytes sind keine Datensätze des Journals (eine Stelle, bei Byte %4)</translation>
    </message>
    <message>
        <source>%1: %2 bytes are not records of the journal (%3 places, the first at byte %4)</source>
        <translation>%1: %2 Bytes sind keine Datensätze des Journals (%3 Stellen, die erste bei Byte %4)</translation>
    </message>
    <message>
        <source>cannot move %1 to %2: %3</source>
        <translation>%1 kann nicht nach %2 verschoben werden: %3</translation>
    </message>
    <message>
        <source>%1 telegrams could be read; the rest of the journal is damaged: %2</source>
        <translation>%1 Telegramme konnten gelesen werden; der Rest des Journals ist beschädigt: %2</translation>
    </message>
    <message>
        <source>1 telegram could be read; the rest of the journal is damaged: %1</source>
        <translation>1 Telegramm konnte gelesen werden; der Rest des Journals ist beschädigt: %1</translation>
    </message>
    <message>
        <source>%1 is not a receive journal</source>
        <translation>%1 ist kein Empfangsjournal</translation>
    </message>
    <message>
        <source>cannot create the receive journal %1: %2</source>
        <translation>Das Empfangsjournal %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>cannot lock the receive journal %1: %2</source>
        <translation>Das Empfangsjournal %1 kann nicht gesperrt werden: %2</translation>
    </message>
    <message>
        <source>cannot write the receive journal %1: %2</source>
        <translation>Das Empfangsjournal %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1: 1 byte is not a record of the journal (at byte %4)</source>
        <translation>%1: 1 Byte ist kein Datensatz des Journals (bei Byte %4)</translation>
    </message>
</context>
<context>
    <name>XmlScanner</name>
    <message>
        <source>an element is not closed: %1</source>
        <translation>ein Element ist nicht geschlossen: %1</translation>
    </message>
    <message>
        <source>no element</source>
        <translation>kein Element</translation>
    </message>
    <message>
        <source>a comment is not closed</source>
        <translation>ein Kommentar ist nicht geschlossen</translation>
    </message>
    <message>
        <source>a CDATA section is not closed or outside an element</source>
        <translation>ein CDATA-Abschnitt ist nicht geschlossen oder steht außerhalb eines Elements</translation>
    </message>
    <message>
        <source>a document type declaration is misplaced or not closed</source>
        <translation>eine Dokumenttyp-Deklaration steht an falscher Stelle oder ist nicht geschlossen</translation>
    </message>
    <message>
        <source>a processing instruction is not closed</source>
        <translation>eine Verarbeitungsanweisung ist nicht geschlossen</translation>
    </message>
    <message>
        <source>a tag without a name</source>
        <translation>ein Tag ohne Namen</translation>
    </message>
    <message>
        <source>a malformed start tag: %1</source>
        <translation>ein fehlerhaftes Start-Tag: %1</translation>
    </message>
    <message>
        <source>a malformed attribute in %1</source>
        <translation>ein fehlerhaftes Attribut in %1</translation>
    </message>
    <message>
        <source>a malformed end tag</source>
        <translation>ein fehlerhaftes End-Tag</translation>
    </message>
    <message>
        <source>an end tag that does not match its start tag: %1</source>
        <translation>ein End-Tag, das nicht zu seinem Start-Tag passt: %1</translation>
    </message>
</context>
<context>
    <name>XmlReceiveList</name>
    <message>
        <source>malformed XML at offset %1: %2</source>
        <translation>fehlerhaftes XML an Position %1: %2</translation>
    </message>
    <message>
        <source>no element "%1"</source>
        <translation>kein Element "%1"</translation>
    </message>
</context>
<context>
    <name>TraceFile</name>
    <message>
        <source>not a trace file</source>
        <translation>keine Trace-Datei</translation>
    </message>
    <message>
        <source>unsupported trace file version %1</source>
        <translation>nicht unterstützte Trace-Dateiversion %1</translation>
    </message>
    <message>
        <source>unknown event kind %1 at offset %2 ends the trace; the %3 records before it were kept</source>
        <translation>die unbekannte Ereignisart %1 an Position %2 beendet den Trace; die %3 Einträge davor wurden übernommen</translation>
    </message>
    <message>
        <source>unknown event kind %1 at offset %2 ends the trace; the 1 record before it was kept</source>
        <translation>die unbekannte Ereignisart %1 an Position %2 beendet den Trace; der 1 Eintrag davor wurde übernommen</translation>
    </message>
</context>
<context>
    <name>DocumentFile</name>
    <message>
        <source>the file is damaged or truncated (%1)</source>
        <translation>die Datei ist beschädigt oder abgeschnitten (%1)</translation>
    </message>
    <message>
        <source>statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>reception figures</source>
        <translation>Empfangskennzahlen</translation>
    </message>
    <message>
        <source>scroll list</source>
        <translation>Scroll-Liste</translation>
    </message>
    <message>
        <source>overwrite list</source>
        <translation>Überschreibliste</translation>
    </message>
    <message>
        <source>lists</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>names</source>
        <translation>Namen</translation>
    </message>
    <message>
        <source>not a CMR document</source>
        <translation>kein CMR-Dokument</translation>
    </message>
    <message>
        <source>the file was written by a newer program version (schema %1)</source>
        <translation>die Datei wurde von einer neueren Programmversion geschrieben (Schema %1)</translation>
    </message>
    <message>
        <source>not a CMR document (schema 0)</source>
        <translation>kein CMR-Dokument (Schema 0)</translation>
    </message>
    <message>
        <source>documents of schema %1 are not supported</source>
        <translation>Dokumente des Schemas %1 werden nicht unterstützt</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>An error has occurred while exporting the telegrams as a %1 log.</source>
        <translation>Beim Exportieren der Telegramme als %1-Log ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>%1 holds no telegram; the recording stays as it was.</source>
        <translation>%1 enthält kein Telegramm; die Aufzeichnung bleibt, wie sie war.</translation>
    </message>
    <message>
        <source>Cannot open the document %1.</source>
        <translation>Das Dokument kann nicht geöffnet werden: %1.</translation>
    </message>
    <message>
        <source>Cannot save the document: %1.</source>
        <translation>Das Dokument kann nicht gespeichert werden: %1.</translation>
    </message>
    <message>
        <source>Cannot export to %1: it is the document's own file %2.</source>
        <translation>Nach %1 kann nicht exportiert werden: Das ist die eigene Datei %2 des Dokuments.</translation>
    </message>
    <message>
        <source>An error has occurred while importing the telegrams from the %1 log.</source>
        <translation>Beim Importieren der Telegramme aus der %1-Aufzeichnung ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>%1 is a document: it is opened, not imported.</source>
        <translation>%1 ist ein Dokument: Es wird geöffnet, nicht importiert.</translation>
    </message>
    <message>
        <source>%1 holds no telegram on channel %2.</source>
        <translation>%1 enthält kein Telegramm auf Kanal %2.</translation>
    </message>
    <message>
        <source>%1: the first %2 telegrams were kept, as many as the telegram limit holds; the %3 after them were left out.</source>
        <translation>%1: Die ersten %2 Telegramme wurden übernommen, so viele, wie die Telegrammgrenze fasst; die %3 danach wurden ausgelassen.</translation>
    </message>
    <message>
        <source>%1: %2 telegrams on channels above %3 are kept without their channel.</source>
        <translation>%1: %2 Telegramme auf Kanälen über %3 werden ohne ihren Kanal behalten.</translation>
    </message>
    <message>
        <source>%1: the first telegram was kept, as many as the telegram limit holds; the %3 after it were left out.</source>
        <translation>%1: Das erste Telegramm wurde übernommen, so viele, wie die Telegrammgrenze fasst; die %3 danach wurden ausgelassen.</translation>
    </message>
    <message>
        <source>%1: 1 telegram on a channel above %3 is kept without its channel.</source>
        <translation>%1: 1 Telegramm auf einem Kanal über %3 wird ohne seinen Kanal behalten.</translation>
    </message>
</context>
<context>
    <name>LogFormat</name>
    <message>
        <source>a time before 1970</source>
        <translation>eine Zeit vor 1970</translation>
    </message>
    <message>
        <source>data bytes missing from the signal data</source>
        <translation>Datenbytes, die in den Signaldaten fehlen</translation>
    </message>
    <message>
        <source>channel groups of other buses and of measurement signals</source>
        <translation>Kanalgruppen anderer Busse und von Messsignalen</translation>
    </message>
    <message>
        <source>%1 records of the %2 log carry no telegram and were passed over: %3</source>
        <translation>%1 Einträge des %2-Logs enthalten kein Telegramm und wurden übergangen: %3</translation>
    </message>
    <message>
        <source>1 record of the %1 log carries no telegram and was passed over: %2</source>
        <translation>1 Eintrag des %1-Logs enthält kein Telegramm und wurde übergangen: %2</translation>
    </message>
    <message>
        <source>%1 x %2</source>
        <translation>%1 x %2</translation>
    </message>
    <message>
        <source>offsets %1 (%2)</source>
        <translation>Positionen %1 (%2)</translation>
    </message>
    <message>
        <source>lines %1 (%2)</source>
        <translation>Zeilen %1 (%2)</translation>
    </message>
    <message>
        <source>comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>status of the controller</source>
        <translation>Status des Controllers</translation>
    </message>
    <message>
        <source>transmit requests</source>
        <translation>Sendeanforderungen</translation>
    </message>
    <message>
        <source>records of other buses</source>
        <translation>Einträge anderer Busse</translation>
    </message>
    <message>
        <source>other events</source>
        <translation>andere Ereignisse</translation>
    </message>
    <message>
        <source>the frame names neither its identifier nor a symbol with &quot;ID =&quot;</source>
        <translation>der Rahmen nennt weder seinen Identifier noch ein Symbol mit „ID =“</translation>
    </message>
    <message>
        <source>status and statistics of CAN controllers</source>
        <translation>Status und Statistik von CAN-Controllern</translation>
    </message>
    <message>
        <source>environment and system variables</source>
        <translation>Umgebungs- und Systemvariablen</translation>
    </message>
    <message>
        <source>texts, triggers and markers</source>
        <translation>Texte, Trigger und Marker</translation>
    </message>
    <message>
        <source>objects of other buses and kinds</source>
        <translation>Objekte anderer Busse und Arten</translation>
    </message>
    <message>
        <source>status, error counter and event lines</source>
        <translation>Status-, Fehlerzähler- und Ereigniszeilen</translation>
    </message>
    <message>
        <source>offset %1 (%2)</source>
        <translation>Position %1 (%2)</translation>
    </message>
    <message>
        <source>line %1 (%2)</source>
        <translation>Zeile %1 (%2)</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>1 entry of the %1 log was left out: %2</source>
        <translation>1 Eintrag der %1-Aufzeichnung wurde ausgelassen: %2</translation>
    </message>
    <message>
        <source>%1 entries of the %2 log were left out: %3</source>
        <translation>%1 Einträge der %2-Aufzeichnung wurden ausgelassen: %3</translation>
    </message>
    <message>
        <source>%1 (after line %2)</source>
        <translation>%1 (nach Zeile %2)</translation>
    </message>
    <message>
        <source>a standard identifier is at most 7FF</source>
        <translation>ein Standard-Identifier ist höchstens 7FF</translation>
    </message>
    <message>
        <source>a status of the controller</source>
        <translation>ein Status des Controllers</translation>
    </message>
    <message>
        <source>a status, error counter or event line</source>
        <translation>eine Status-, Fehlerzähler- oder Ereigniszeile</translation>
    </message>
    <message>
        <source>a transmit request, not a frame</source>
        <translation>eine Sendeanforderung, kein Rahmen</translation>
    </message>
    <message>
        <source>a version of the text trace that the window does not know</source>
        <translation>eine Version des Text-Traces, die das Fenster nicht kennt</translation>
    </message>
    <message>
        <source>an event the window does not use</source>
        <translation>ein Ereignis, das das Fenster nicht verwendet</translation>
    </message>
    <message>
        <source>an extended identifier is at most 1FFFFFFF</source>
        <translation>ein erweiterter Identifier ist höchstens 1FFFFFFF</translation>
    </message>
    <message>
        <source>bus statistics</source>
        <translation>Busstatistik</translation>
    </message>
    <message>
        <source>not a line of a text trace</source>
        <translation>keine Zeile eines Text-Traces</translation>
    </message>
    <message>
        <source>not a line of an ASC log</source>
        <translation>keine Zeile einer ASC-Aufzeichnung</translation>
    </message>
    <message>
        <source>the base is neither hex nor dec</source>
        <translation>die Basis ist weder hex noch dec</translation>
    </message>
    <message>
        <source>the bit rate switch and the error state are not 0 or 1</source>
        <translation>Bitratenumschaltung und Fehlerzustand sind nicht 0 oder 1</translation>
    </message>
    <message>
        <source>the bus is not a number from 1 to 65535</source>
        <translation>der Bus ist keine Zahl von 1 bis 65535</translation>
    </message>
    <message>
        <source>the channel is not a number from 1 to 65535</source>
        <translation>der Kanal ist keine Zahl von 1 bis 65535</translation>
    </message>
    <message>
        <source>the columns lack the time, the type or the data</source>
        <translation>den Spalten fehlen die Zeit, der Typ oder die Daten</translation>
    </message>
    <message>
        <source>the date is not a date from 1970 to 2106</source>
        <translation>das Datum ist kein Datum von 1970 bis 2106</translation>
    </message>
    <message>
        <source>the direction is neither Rx nor Tx</source>
        <translation>die Richtung ist weder Rx noch Tx</translation>
    </message>
    <message>
        <source>the frame is marked neither d (data) nor r (remote)</source>
        <translation>der Rahmen ist weder mit d (Daten) noch mit r (Remote) gekennzeichnet</translation>
    </message>
    <message>
        <source>the identifier is not a hexadecimal number of its range</source>
        <translation>der Identifier ist keine hexadezimale Zahl seines Bereichs</translation>
    </message>
    <message>
        <source>the identifier is not a number</source>
        <translation>der Identifier ist keine Zahl</translation>
    </message>
    <message>
        <source>the length code and the data length do not agree</source>
        <translation>Längencode und Datenlänge stimmen nicht überein</translation>
    </message>
    <message>
        <source>the length code is not a number from 0 to 15</source>
        <translation>der Längencode ist keine Zahl von 0 bis 15</translation>
    </message>
    <message>
        <source>the length code or the data length is out of range</source>
        <translation>Längencode oder Datenlänge liegen außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>the length is out of range</source>
        <translation>die Länge liegt außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>the line does not start with a time in seconds</source>
        <translation>die Zeile beginnt nicht mit einer Zeit in Sekunden</translation>
    </message>
    <message>
        <source>the line has fewer data bytes than its length says</source>
        <translation>die Zeile hat weniger Datenbytes, als ihre Länge angibt</translation>
    </message>
    <message>
        <source>the line is longer than any line of a text trace</source>
        <translation>die Zeile ist länger als jede Zeile eines Text-Traces</translation>
    </message>
    <message>
        <source>the line is longer than any line of an ASC log</source>
        <translation>die Zeile ist länger als jede Zeile einer ASC-Aufzeichnung</translation>
    </message>
    <message>
        <source>the start of the measurement</source>
        <translation>der Beginn der Messung</translation>
    </message>
    <message>
        <source>the start time is not a date from 1970 to 2106</source>
        <translation>die Startzeit ist kein Datum von 1970 bis 2106</translation>
    </message>
    <message>
        <source>the time lies after the year 2106</source>
        <translation>die Zeit liegt nach dem Jahr 2106</translation>
    </message>
    <message>
        <source>the time offset is not a number of milliseconds</source>
        <translation>der Zeitversatz ist keine Zahl von Millisekunden</translation>
    </message>
    <message>
        <source>an object of a kind other than CAN frames and error frames</source>
        <translation>ein Objekt einer anderen Art als CAN-Rahmen und Fehlerrahmen</translation>
    </message>
    <message>
        <source>an object header of an unknown version</source>
        <translation>ein Objektkopf einer unbekannten Version</translation>
    </message>
    <message>
        <source>an object whose header size does not fit it</source>
        <translation>ein Objekt, zu dem die Größe seines Kopfes nicht passt</translation>
    </message>
    <message>
        <source>an object shorter than the fields of its kind</source>
        <translation>ein Objekt, kürzer als die Felder seiner Art</translation>
    </message>
    <message>
        <source>a CAN object larger than any CAN frame</source>
        <translation>ein CAN-Objekt, größer als jeder CAN-Rahmen</translation>
    </message>
    <message>
        <source>a data length code above 15</source>
        <translation>ein Datenlängencode über 15</translation>
    </message>
    <message>
        <source>a standard identifier above 7FF</source>
        <translation>ein Standard-Identifier über 7FF</translation>
    </message>
    <message>
        <source>a time after the year 2106</source>
        <translation>eine Zeit nach dem Jahr 2106</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot write %1: it is a folder</source>
        <translation>%1 kann nicht geschrieben werden: Es ist ein Ordner</translation>
    </message>
    <message>
        <source>%1: its content is in no format canrx reads (%2)</source>
        <translation>%1: Der Inhalt ist in keinem Format, das canrx liest (%2)</translation>
    </message>
    <message>
        <source>packets of other link types</source>
        <translation>Pakete anderer Verbindungstypen</translation>
    </message>
    <message>
        <source>blocks without packets (statistics, names, comments)</source>
        <translation>Blöcke ohne Pakete (Statistik, Namen, Kommentare)</translation>
    </message>
    <message>
        <source>cannot read %1 beyond offset %2: %3</source>
        <translation>%1 kann ab Offset %2 nicht gelesen werden: %3</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>not a pcap file</source>
        <translation>keine pcap-Datei</translation>
    </message>
    <message>
        <source>the file ends within a record</source>
        <translation>die Datei endet innerhalb eines Eintrags</translation>
    </message>
    <message>
        <source>a record claims more bytes than a packet can have</source>
        <translation>ein Eintrag gibt mehr Bytes an, als ein Paket haben kann</translation>
    </message>
    <message>
        <source>a section header of no byte order</source>
        <translation>ein Abschnittskopf ohne Bytereihenfolge</translation>
    </message>
    <message>
        <source>a block whose length cannot be</source>
        <translation>ein Block mit unmöglicher Länge</translation>
    </message>
    <message>
        <source>a block whose lengths at its start and end differ</source>
        <translation>ein Block mit verschiedenen Längen an Anfang und Ende</translation>
    </message>
    <message>
        <source>a packet block too short for its fields</source>
        <translation>ein Paketblock, zu kurz für seine Felder</translation>
    </message>
    <message>
        <source>a packet of an interface not described, or longer than its block</source>
        <translation>ein Paket einer nicht beschriebenen Schnittstelle oder länger als sein Block</translation>
    </message>
    <message>
        <source>a packet too short for a CAN frame</source>
        <translation>ein Paket, zu kurz für einen CAN-Frame</translation>
    </message>
    <message>
        <source>a CAN frame whose length its packet cannot hold</source>
        <translation>ein CAN-Frame, dessen Länge sein Paket nicht fasst</translation>
    </message>
    <message>
        <source>a CAN FD frame of a length no frame has</source>
        <translation>ein CAN-FD-Frame mit einer Länge, die kein Frame hat</translation>
    </message>
    <message>
        <source>%1 telegrams of channels %2 were written as channel %3</source>
        <translation>%1 Telegramme der Kanäle %2 wurden als Kanal %3 geschrieben</translation>
    </message>
    <message>
        <source>%1 sent telegrams were written as received</source>
        <translation>%1 gesendete Telegramme wurden als empfangen geschrieben</translation>
    </message>
    <message>
        <source>: a pcap file holds one interface and no direction; write a .pcapng file to keep them</source>
        <translation>: Eine pcap-Datei fasst eine Schnittstelle und keine Richtung; eine .pcapng-Datei behält sie</translation>
    </message>
    <message>
        <source>no place of an ASC log</source>
        <translation>keine Stelle eines ASC-Logs</translation>
    </message>
    <message>
        <source>1 telegram of channel %2 was written as channel %3</source>
        <translation>1 Telegramm des Kanals %2 wurde als Kanal %3 geschrieben</translation>
    </message>
    <message>
        <source>1 sent telegram was written as received</source>
        <translation>1 gesendetes Telegramm wurde als empfangen geschrieben</translation>
    </message>
</context>
<context>
    <name>Mf4Log</name>
    <message>
        <source>a link points past the file&apos;s end</source>
        <translation>ein Verweis zeigt hinter das Dateiende</translation>
    </message>
    <message>
        <source>a link points to no block of the kind expected there</source>
        <translation>ein Verweis zeigt auf keinen Block der dort erwarteten Art</translation>
    </message>
    <message>
        <source>the block is shorter than its links and fields</source>
        <translation>der Block ist kürzer als seine Verweise und Felder</translation>
    </message>
    <message>
        <source>the block declares a size no writer gives it</source>
        <translation>der Block gibt eine Größe an, die ihm kein Schreiber gibt</translation>
    </message>
    <message>
        <source>the block runs past the file&apos;s end</source>
        <translation>der Block reicht über das Dateiende hinaus</translation>
    </message>
    <message>
        <source>the list of data blocks leads back into itself</source>
        <translation>die Liste der Datenblöcke führt in sich selbst zurück</translation>
    </message>
    <message>
        <source>the list names more data blocks than it has links</source>
        <translation>die Liste nennt mehr Datenblöcke, als sie Verweise hat</translation>
    </message>
    <message>
        <source>the compressed block&apos;s method is unknown</source>
        <translation>das Verfahren des komprimierten Blocks ist unbekannt</translation>
    </message>
    <message>
        <source>the compressed block declares more than 32 MiB, more than any writer puts into one</source>
        <translation>der komprimierte Block gibt mehr als 32 MiB an, mehr als irgendein Schreiber in einen legt</translation>
    </message>
    <message>
        <source>the compressed block inflates beyond its declared size</source>
        <translation>der komprimierte Block entpackt sich über seine angegebene Größe hinaus</translation>
    </message>
    <message>
        <source>the compressed block holds fewer bytes than it declares</source>
        <translation>der komprimierte Block enthält weniger Bytes, als er angibt</translation>
    </message>
    <message>
        <source>the compressed block&apos;s data are damaged</source>
        <translation>die Daten des komprimierten Blocks sind beschädigt</translation>
    </message>
    <message>
        <source>the compressed block transposes in zero columns</source>
        <translation>der komprimierte Block transponiert in null Spalten</translation>
    </message>
    <message>
        <source>the chain of blocks leads back into itself</source>
        <translation>die Kette der Blöcke führt in sich selbst zurück</translation>
    </message>
    <message>
        <source>the data group&apos;s record IDs have a size of no kind</source>
        <translation>die Datensatz-IDs der Datengruppe haben eine Größe, die es nicht gibt</translation>
    </message>
    <message>
        <source>the channel group&apos;s records have a size of zero</source>
        <translation>die Datensätze der Kanalgruppe haben die Größe null</translation>
    </message>
    <message>
        <source>the channel group&apos;s records are larger than 1 MiB</source>
        <translation>die Datensätze der Kanalgruppe sind größer als 1 MiB</translation>
    </message>
    <message>
        <source>the channel lies past the end of its record</source>
        <translation>der Kanal liegt hinter dem Ende seines Datensatzes</translation>
    </message>
    <message>
        <source>the channel group of CAN frames has no time channel</source>
        <translation>die Kanalgruppe der CAN-Frames hat keinen Zeitkanal</translation>
    </message>
    <message>
        <source>the time channel&apos;s conversion is not linear</source>
        <translation>die Umrechnung des Zeitkanals ist nicht linear</translation>
    </message>
    <message>
        <source>the data group holds several channel groups but its records carry no record IDs</source>
        <translation>die Datengruppe enthält mehrere Kanalgruppen, aber ihre Datensätze tragen keine Datensatz-IDs</translation>
    </message>
    <message>
        <source>a record ID that no channel group of the data group has</source>
        <translation>eine Datensatz-ID, die keine Kanalgruppe der Datengruppe hat</translation>
    </message>
    <message>
        <source>the channel&apos;s bit offset is above 7</source>
        <translation>der Bit-Versatz des Kanals ist größer als 7</translation>
    </message>
    <message>
        <source>the data block is listed by more than one data group</source>
        <translation>der Datenblock ist in mehr als einer Datengruppe aufgeführt</translation>
    </message>
    <message>
        <source>the channel group is listed by more than one data group</source>
        <translation>die Kanalgruppe ist in mehr als einer Datengruppe aufgeführt</translation>
    </message>
    <message>
        <source>the compressed blocks of the data groups read at once need more than 128 MiB inflated</source>
        <translation>die zugleich gelesenen komprimierten Blöcke der Datengruppen brauchen entpackt mehr als 128 MiB</translation>
    </message>
    <message>
        <source>a record of a data block that runs past the file&apos;s end</source>
        <translation>ein Datensatz eines Datenblocks, der über das Dateiende hinausreicht</translation>
    </message>
    <message>
        <source>signal data named so far out of order that reading them again would not end</source>
        <translation>Signaldaten, so weit außer der Reihe benannt, dass ihr erneutes Lesen kein Ende nähme</translation>
    </message>
    <message>
        <source>a signal data record larger than 1 MiB</source>
        <translation>ein Signaldatensatz größer als 1 MiB</translation>
    </message>
    <message>
        <source>the data end inside a record</source>
        <translation>die Daten enden innerhalb eines Datensatzes</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot write %1: the compressor could not be started</source>
        <translation>%1 kann nicht geschrieben werden: der Packer konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>not an MF4 file (it does not begin with an MDF 4 identification)</source>
        <translation>keine MF4-Datei (sie beginnt nicht mit einer MDF-4-Kennung)</translation>
    </message>
    <message>
        <source>its header block cannot be read</source>
        <translation>ihr Kopfblock kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>cannot read all of %1: the %2 block at offset %3: %4</source>
        <translation>%1 kann nicht ganz gelesen werden: der %2-Block bei Offset %3: %4</translation>
    </message>
    <message>
        <source>%1 was not finalized by the program that recorded it; it was read up to its end</source>
        <translation>%1 wurde vom aufzeichnenden Programm nicht abgeschlossen; die Datei wurde bis zu ihrem Ende gelesen</translation>
    </message>
    <message>
        <source>the list of data blocks is no longer what it was</source>
        <translation>die Liste der Datenblöcke ist nicht mehr, was sie war</translation>
    </message>
    <message>
        <source>it changed since it was read</source>
        <translation>sie hat sich geändert, seit sie gelesen wurde</translation>
    </message>
    <message>
        <source>no place of an MF4 file</source>
        <translation>keine Stelle einer MF4-Datei</translation>
    </message>
</context>
<context>
    <name>BlfLog</name>
    <message>
        <source>no object begins where the one before ended</source>
        <translation>wo das vorige Objekt endet, beginnt kein Objekt</translation>
    </message>
    <message>
        <source>an object is smaller than its header</source>
        <translation>ein Objekt ist kleiner als sein Kopf</translation>
    </message>
    <message>
        <source>the file ends inside an object</source>
        <translation>die Datei endet innerhalb eines Objekts</translation>
    </message>
    <message>
        <source>the file ends inside a container</source>
        <translation>die Datei endet innerhalb eines Containers</translation>
    </message>
    <message>
        <source>the last container ends inside an object</source>
        <translation>der letzte Container endet innerhalb eines Objekts</translation>
    </message>
    <message>
        <source>a container declares more than 16 MiB, more than any writer puts into one</source>
        <translation>ein Container gibt mehr als 16 MiB an, mehr als irgendein Schreiber in einen legt</translation>
    </message>
    <message>
        <source>a container is smaller than its header</source>
        <translation>ein Container ist kleiner als sein Kopf</translation>
    </message>
    <message>
        <source>a container&apos;s compression method is unknown</source>
        <translation>das Kompressionsverfahren eines Containers ist unbekannt</translation>
    </message>
    <message>
        <source>a container inflates beyond its declared size</source>
        <translation>ein Container entpackt sich über seine angegebene Größe hinaus</translation>
    </message>
    <message>
        <source>a container holds fewer bytes than it declares</source>
        <translation>ein Container enthält weniger Bytes, als er angibt</translation>
    </message>
    <message>
        <source>a container&apos;s compressed data are damaged</source>
        <translation>die komprimierten Daten eines Containers sind beschädigt</translation>
    </message>
    <message>
        <source>not a BLF file (it does not begin with a LOGG header)</source>
        <translation>keine BLF-Datei (sie beginnt nicht mit einem LOGG-Kopf)</translation>
    </message>
    <message>
        <source>the file header declares a size it cannot have</source>
        <translation>der Dateikopf gibt eine Größe an, die er nicht haben kann</translation>
    </message>
    <message>
        <source>the measurement&apos;s start time in the file header is no date</source>
        <translation>die Startzeit der Messung im Dateikopf ist kein Datum</translation>
    </message>
    <message>
        <source>the decompressor could not be started</source>
        <translation>der Entpacker konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>the file ended early</source>
        <translation>die Datei endete vorzeitig</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot read %1 beyond offset %2: %3</source>
        <translation>%1 kann nicht über Position %2 hinaus gelesen werden: %3</translation>
    </message>
    <message>
        <source>cannot write %1: the compressor could not be started</source>
        <translation>%1 kann nicht geschrieben werden: Der Packer konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>cannot write %1: the compressor failed</source>
        <translation>%1 kann nicht geschrieben werden: Der Packer hat versagt</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot read %1: it has changed since it was read</source>
        <translation>%1 kann nicht gelesen werden: die Datei hat sich seit dem Lesen geändert</translation>
    </message>
</context>
<context>
    <name>LogChannelDialog</name>
    <message>
        <source>Channels of the log</source>
        <translation>Kanäle der Aufzeichnung</translation>
    </message>
    <message>
        <source>%1 holds telegrams of %2 channels. A window shows one channel: which one shall it show?</source>
        <translation>%1 enthält Telegramme von %2 Kanälen. Ein Fenster zeigt einen Kanal: Welchen soll es zeigen?</translation>
    </message>
    <message>
        <source>Without a channel</source>
        <translation>Ohne Kanal</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>Kanal %1</translation>
    </message>
    <message>
        <source>All channels (each row's channel in its tooltip)</source>
        <translation>Alle Kanäle (der Kanal jeder Zeile in ihrem Tooltip)</translation>
    </message>
</context>
<context>
    <name>CandumpLog</name>
    <message>
        <source>a length code after _ is 9 to F, of a frame of 8 data bytes</source>
        <translation>ein Längencode nach _ ist 9 bis F, für einen Rahmen mit 8 Datenbytes</translation>
    </message>
    <message>
        <source>the line names a 65,536th interface, more than channels tell apart</source>
        <translation>die Zeile nennt eine 65.536. Schnittstelle, mehr als Kanäle unterscheiden</translation>
    </message>
    <message>
        <source>the data are not pairs of hexadecimal digits</source>
        <translation>die Daten sind keine Paare hexadezimaler Ziffern</translation>
    </message>
    <message>
        <source>a CAN frame holds at most 8 data bytes</source>
        <translation>ein CAN-Rahmen enthält höchstens 8 Datenbytes</translation>
    </message>
    <message>
        <source>a CAN FD frame holds at most 64 data bytes</source>
        <translation>ein CAN-FD-Rahmen enthält höchstens 64 Datenbytes</translation>
    </message>
    <message>
        <source>the identifier is not three (standard) or eight (extended) hexadecimal digits followed by #</source>
        <translation>die Kennung besteht nicht aus drei (Standard) oder acht (erweitert) hexadezimalen Ziffern gefolgt von #</translation>
    </message>
    <message>
        <source>a standard identifier is at most 7FF</source>
        <translation>eine Standardkennung ist höchstens 7FF</translation>
    </message>
    <message>
        <source>an error frame's identifier has no bits above the error flag</source>
        <translation>die Kennung eines Error-Frames hat keine Bits oberhalb des Fehlerflags</translation>
    </message>
    <message>
        <source>an extended identifier is at most 1FFFFFFF</source>
        <translation>eine erweiterte Kennung ist höchstens 1FFFFFFF</translation>
    </message>
    <message>
        <source>a remote frame is ID#R, or ID#R and a length of 0 to 8</source>
        <translation>ein Remote-Rahmen ist ID#R, oder ID#R und eine Länge von 0 bis 8</translation>
    </message>
    <message>
        <source>a CAN FD frame is ID##F and the data, F the flags digit</source>
        <translation>ein CAN-FD-Rahmen ist ID##F und die Daten, F die Ziffer der Flags</translation>
    </message>
    <message>
        <source>a CAN FD frame holds 0 to 8, 12, 16, 20, 24, 32, 48 or 64 data bytes</source>
        <translation>ein CAN-FD-Rahmen enthält 0 bis 8, 12, 16, 20, 24, 32, 48 oder 64 Datenbytes</translation>
    </message>
    <message>
        <source>the line does not start with the time stamp (seconds.microseconds)</source>
        <translation>die Zeile beginnt nicht mit dem Zeitstempel (Sekunden.Mikrosekunden)</translation>
    </message>
    <message>
        <source>the time stamp lies after the year 2106</source>
        <translation>der Zeitstempel liegt nach dem Jahr 2106</translation>
    </message>
    <message>
        <source>the time stamp is not followed by an interface name and the frame</source>
        <translation>auf den Zeitstempel folgen nicht der Name einer Schnittstelle und der Rahmen</translation>
    </message>
    <message>
        <source>after the frame only a direction mark, R or T, may follow</source>
        <translation>nach dem Rahmen darf nur eine Richtungsangabe folgen, R oder T</translation>
    </message>
    <message>
        <source>the line is longer than any candump frame</source>
        <translation>die Zeile ist länger als jeder candump-Rahmen</translation>
    </message>
    <message>
        <source>line %1 (%2)</source>
        <translation>Zeile %1 (%2)</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>1 line is not a candump frame and was left out: %1</source>
        <translation>1 Zeile ist kein candump-Rahmen und wurde ausgelassen: %1</translation>
    </message>
    <message>
        <source>%1 lines are not candump frames and were left out: %2</source>
        <translation>%1 Zeilen sind keine candump-Rahmen und wurden ausgelassen: %2</translation>
    </message>
</context>
<context>
    <name>SymbolFile</name>
    <message>
        <source>the section "%1" is missing</source>
        <translation>der Abschnitt "%1" fehlt</translation>
    </message>
    <message>
        <source>not a valid XML document: %1 at offset %2</source>
        <translation>kein gültiges XML-Dokument: %1 an Position %2</translation>
    </message>
</context>
<context>
    <name>DbcParser</name>
    <message>
        <source>attribute definitions are not used</source>
        <translation>Attributdefinitionen werden nicht verwendet</translation>
    </message>
    <message>
        <source>relation attributes are not used</source>
        <translation>Beziehungsattribute werden nicht verwendet</translation>
    </message>
    <message>
        <source>signal types are not used</source>
        <translation>Signaltypen werden nicht verwendet</translation>
    </message>
    <message>
        <source>signal groups are not used</source>
        <translation>Signalgruppen werden nicht verwendet</translation>
    </message>
    <message>
        <source>environment variables are not used</source>
        <translation>Umgebungsvariablen werden nicht verwendet</translation>
    </message>
    <message>
        <source>categories are not used</source>
        <translation>Kategorien werden nicht verwendet</translation>
    </message>
    <message>
        <source>filters are not used</source>
        <translation>Filter werden nicht verwendet</translation>
    </message>
    <message>
        <source>node relations are not used</source>
        <translation>Knotenbeziehungen werden nicht verwendet</translation>
    </message>
    <message>
        <source>keyword descriptions are not used</source>
        <translation>Schlüsselwortbeschreibungen werden nicht verwendet</translation>
    </message>
    <message>
        <source>a keyword</source>
        <translation>ein Schlüsselwort</translation>
    </message>
    <message>
        <source>unknown keyword %1</source>
        <translation>unbekanntes Schlüsselwort %1</translation>
    </message>
    <message>
        <source>the file declares this keyword, but its meaning is unknown</source>
        <translation>die Datei deklariert dieses Schlüsselwort, seine Bedeutung ist aber unbekannt</translation>
    </message>
    <message>
        <source>the version text</source>
        <translation>der Versionstext</translation>
    </message>
    <message>
        <source>the value table&apos;s name</source>
        <translation>der Name der Wertetabelle</translation>
    </message>
    <message>
        <source>a signal (SG_) outside a message</source>
        <translation>ein Signal (SG_) außerhalb einer Nachricht</translation>
    </message>
    <message>
        <source>%1 statement skipped: %2</source>
        <translation>%1-Anweisung übersprungen: %2</translation>
    </message>
    <message>
        <source>%1 %2 statements skipped (%3), the first on this line</source>
        <translation>%1 %2-Anweisungen übersprungen (%3), die erste in dieser Zeile</translation>
    </message>
    <message>
        <source>this text is not closed by a double quote</source>
        <translation>dieser Text ist nicht durch ein doppeltes Anführungszeichen abgeschlossen</translation>
    </message>
    <message>
        <source>%2 (%1 such cases, the first on this line)</source>
        <translation>%2 (%1 solche Fälle, der erste in dieser Zeile)</translation>
    </message>
    <message>
        <source>the value&apos;s text</source>
        <translation>der Text des Werts</translation>
    </message>
    <message>
        <source>the message identifier</source>
        <translation>die Nachrichtenkennung</translation>
    </message>
    <message>
        <source>the message name</source>
        <translation>der Nachrichtenname</translation>
    </message>
    <message>
        <source>the message size</source>
        <translation>die Nachrichtengröße</translation>
    </message>
    <message>
        <source>message %1 has the identifier %2, which does not fit in 32 bits; left out</source>
        <translation>Nachricht %1 hat die Kennung %2, die nicht in 32 Bit passt; ausgelassen</translation>
    </message>
    <message>
        <source>message %1 has %2 data bytes; a frame holds at most 64; left out</source>
        <translation>Nachricht %1 hat %2 Datenbytes; ein Rahmen fasst höchstens 64; ausgelassen</translation>
    </message>
    <message>
        <source>the signal name</source>
        <translation>der Signalname</translation>
    </message>
    <message>
        <source>&apos;:&apos; or a multiplexor indicator</source>
        <translation>&apos;:&apos; oder eine Multiplexor-Angabe</translation>
    </message>
    <message>
        <source>expected &apos;:&apos; or a multiplexor indicator (M, m&lt;value&gt;, m&lt;value&gt;M), found &apos;%1&apos;</source>
        <translation>erwartet: &apos;:&apos; oder eine Multiplexor-Angabe (M, m&lt;Wert&gt;, m&lt;Wert&gt;M), gefunden: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the start bit</source>
        <translation>das Startbit</translation>
    </message>
    <message>
        <source>the signal length</source>
        <translation>die Signallänge</translation>
    </message>
    <message>
        <source>0 (Motorola) or 1 (Intel) for the byte order</source>
        <translation>0 (Motorola) oder 1 (Intel) für die Bytereihenfolge</translation>
    </message>
    <message>
        <source>&apos;+&apos; (unsigned) or &apos;-&apos; (signed) after the byte order</source>
        <translation>&apos;+&apos; (ohne Vorzeichen) oder &apos;-&apos; (mit Vorzeichen) nach der Bytereihenfolge</translation>
    </message>
    <message>
        <source>the factor</source>
        <translation>der Faktor</translation>
    </message>
    <message>
        <source>the offset</source>
        <translation>der Offset</translation>
    </message>
    <message>
        <source>the minimum</source>
        <translation>das Minimum</translation>
    </message>
    <message>
        <source>the maximum</source>
        <translation>das Maximum</translation>
    </message>
    <message>
        <source>the unit</source>
        <translation>die Einheit</translation>
    </message>
    <message>
        <source>a receiving node</source>
        <translation>ein empfangender Knoten</translation>
    </message>
    <message>
        <source>signal %1 of message %2 has a number beyond its range; left out</source>
        <translation>Signal %1 der Nachricht %2 hat eine Zahl außerhalb ihres Bereichs; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 of message %2 is multiplexed (m) without the multiplexor value it shows under; left out</source>
        <translation>Signal %1 der Nachricht %2 ist gemultiplext (m), ohne den Multiplexorwert, unter dem es erscheint; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 of message %2 (start bit %3, %4 bits) does not lie within 64 data bytes and 1 to 64 bits; left out</source>
        <translation>Signal %1 der Nachricht %2 (Startbit %3, %4 Bit) liegt nicht innerhalb von 64 Datenbytes und 1 bis 64 Bit; ausgelassen</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>das Dateiende</translation>
    </message>
    <message>
        <source>expected %1, found %2</source>
        <translation>erwartet: %1, gefunden: %2</translation>
    </message>
    <message>
        <source>%1 is not closed by a double quote</source>
        <translation>%1 ist nicht durch ein doppeltes Anführungszeichen abgeschlossen</translation>
    </message>
    <message>
        <source>expected %1 in double quotes, found %2</source>
        <translation>erwartet: %1 in doppelten Anführungszeichen, gefunden: %2</translation>
    </message>
    <message>
        <source>a value</source>
        <translation>ein Wert</translation>
    </message>
    <message>
        <source>the value %1 is not a whole number of at most 64 bits; its text is left out</source>
        <translation>der Wert %1 ist keine ganze Zahl von höchstens 64 Bit; sein Text wird ausgelassen</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>der Kommentar</translation>
    </message>
    <message>
        <source>the node name</source>
        <translation>der Knotenname</translation>
    </message>
    <message>
        <source>comment for message %1, which the file does not define, ignored</source>
        <translation>Kommentar zur Nachricht %1, die die Datei nicht definiert, ignoriert</translation>
    </message>
    <message>
        <source>comment for signal %1 of message %2, which the file does not define, ignored</source>
        <translation>Kommentar zum Signal %1 der Nachricht %2, das die Datei nicht definiert, ignoriert</translation>
    </message>
    <message>
        <source>comments on environment variables are not used</source>
        <translation>Kommentare zu Umgebungsvariablen werden nicht verwendet</translation>
    </message>
    <message>
        <source>comments on objects other than nodes, messages and signals are not used</source>
        <translation>Kommentare zu anderen Objekten als Knoten, Nachrichten und Signalen werden nicht verwendet</translation>
    </message>
    <message>
        <source>a comment on a bare number names no node, message or signal</source>
        <translation>Ein Kommentar zu einer bloßen Zahl benennt weder Knoten noch Nachricht noch Signal</translation>
    </message>
    <message>
        <source>BU_, BO_, SG_, EV_ or a comment in double quotes</source>
        <translation>BU_, BO_, SG_, EV_ oder ein Kommentar in doppelten Anführungszeichen</translation>
    </message>
    <message>
        <source>attributes other than the cycle time (GenMsgCycleTime) and the J1939 flags (ProtocolType, VFrameFormat) are not used</source>
        <translation>andere Attribute als die Zykluszeit (GenMsgCycleTime) und die J1939-Kennzeichen (ProtocolType, VFrameFormat) werden nicht verwendet</translation>
    </message>
    <message>
        <source>the cycle time</source>
        <translation>die Zykluszeit</translation>
    </message>
    <message>
        <source>cycle time for message %1, which the file does not define, ignored</source>
        <translation>Zykluszeit zur Nachricht %1, die die Datei nicht definiert, ignoriert</translation>
    </message>
    <message>
        <source>frame format for message %1, which the file does not define, ignored</source>
        <translation>Rahmenformat zur Nachricht %1, die die Datei nicht definiert, ignoriert</translation>
    </message>
    <message>
        <source>the frame format</source>
        <translation>das Rahmenformat</translation>
    </message>
    <message>
        <source>the frame format %1 is not among the values VFrameFormat is defined with (BA_DEF_); ignored</source>
        <translation>das Rahmenformat %1 gehört nicht zu den Werten, mit denen VFrameFormat definiert ist (BA_DEF_); ignoriert</translation>
    </message>
    <message>
        <source>message %1 has the cycle time %2, which is not a number of milliseconds; ignored</source>
        <translation>Nachricht %1 hat die Zykluszeit %2, die keine Zahl von Millisekunden ist; ignoriert</translation>
    </message>
    <message>
        <source>defaults of attributes other than the cycle time (GenMsgCycleTime) and the J1939 flags (ProtocolType, VFrameFormat) are not used</source>
        <translation>Vorgaben anderer Attribute als der Zykluszeit (GenMsgCycleTime) und der J1939-Kennzeichen (ProtocolType, VFrameFormat) werden nicht verwendet</translation>
    </message>
    <message>
        <source>value descriptions of environment variables are not used</source>
        <translation>Wertbeschreibungen von Umgebungsvariablen werden nicht verwendet</translation>
    </message>
    <message>
        <source>value descriptions for signal %1 of message %2, which the file does not define, ignored</source>
        <translation>Wertbeschreibungen zum Signal %1 der Nachricht %2, das die Datei nicht definiert, ignoriert</translation>
    </message>
    <message>
        <source>the value type (0, 1 or 2)</source>
        <translation>der Werttyp (0, 1 oder 2)</translation>
    </message>
    <message>
        <source>value type for signal %1 of message %2, which the file does not define, ignored</source>
        <translation>Werttyp zum Signal %1 der Nachricht %2, das die Datei nicht definiert, ignoriert</translation>
    </message>
    <message>
        <source>the multiplexor&apos;s name</source>
        <translation>der Name des Multiplexors</translation>
    </message>
    <message>
        <source>a range of multiplexor values (from-to)</source>
        <translation>ein Bereich von Multiplexorwerten (von-bis)</translation>
    </message>
    <message>
        <source>multiplexor values for signal %1 of message %2, which the file does not define, ignored</source>
        <translation>Multiplexorwerte zum Signal %1 der Nachricht %2, das die Datei nicht definiert, ignoriert</translation>
    </message>
    <message>
        <source>signal %1 of message %2 depends on %3, which is no multiplexor of the message or not the one named before; ignored</source>
        <translation>Signal %1 der Nachricht %2 hängt von %3 ab, das kein Multiplexor der Nachricht oder nicht der zuvor genannte ist; ignoriert</translation>
    </message>
    <message>
        <source>signal %1 of message %2 has a multiplexor range that is empty or beyond 64 bits; that range is ignored</source>
        <translation>Signal %1 der Nachricht %2 hat einen Multiplexorbereich, der leer ist oder über 64 Bit hinausgeht; dieser Bereich wird ignoriert</translation>
    </message>
    <message>
        <source>transmitters for message %1, which the file does not define, ignored</source>
        <translation>Sender zur Nachricht %1, die die Datei nicht definiert, ignoriert</translation>
    </message>
    <message>
        <source>expected %1, found &apos;%2&apos;</source>
        <translation>erwartet: %1, gefunden: &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 further warnings, the first on this line: %2</source>
        <translation>%1 weitere Warnungen, die erste in dieser Zeile: %2</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>Zeile %1, Spalte %2: %3</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
</context>
<context>
    <name>AddToSymbolFileDialog</name>
    <message>
        <source>Add to Symbol File</source>
        <translation>Zur Symboldatei hinzufügen</translation>
    </message>
    <message>
        <source>Choose them on the grid below.</source>
        <translation>Unten im Raster wählen.</translation>
    </message>
    <message>
        <source>Choose the signal&apos;s bits on the grid.</source>
        <translation>Die Bits des Signals im Raster wählen.</translation>
    </message>
    <message>
        <source>The name of the message when the file has none of this identifier</source>
        <translation>Der Name der Nachricht, wenn die Datei keine mit dieser Kennung hat</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Identifier:</source>
        <translation>Kennung:</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>Nachricht:</translation>
    </message>
    <message>
        <source>Bits:</source>
        <translation>Bits:</translation>
    </message>
    <message>
        <source>Signal name:</source>
        <translation>Signalname:</translation>
    </message>
    <message>
        <source>Factor:</source>
        <translation>Faktor:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Offset:</translation>
    </message>
    <message>
        <source>Minimum:</source>
        <translation>Minimum:</translation>
    </message>
    <message>
        <source>Maximum:</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>Einheit:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no number</source>
        <translation>&apos;%1&apos; ist keine Zahl</translation>
    </message>
    <message>
        <source>Name the DBC file the signal goes to.</source>
        <translation>Nennen Sie die DBC-Datei, in die das Signal kommt.</translation>
    </message>
</context>
<context>
    <name>DbcDocument</name>
    <message>
        <source>the file is written in Windows-1252, which has no place for a character of this statement: %1</source>
        <translation>die Datei ist in Windows-1252 geschrieben, das für ein Zeichen dieser Anweisung keinen Platz hat: %1</translation>
    </message>
</context>
<context>
    <name>DbcEditor</name>
    <message>
        <source>&apos;%1&apos; is not a name: a name is letters, digits and underscores and does not begin with a digit</source>
        <translation>&apos;%1&apos; ist kein Name: ein Name besteht aus Buchstaben, Ziffern und Unterstrichen und beginnt nicht mit einer Ziffer</translation>
    </message>
    <message>
        <source>message %1 already has a signal named %2</source>
        <translation>Nachricht %1 hat schon ein Signal namens %2</translation>
    </message>
    <message>
        <source>a signal has 1 to 64 bits</source>
        <translation>ein Signal hat 1 bis 64 Bits</translation>
    </message>
    <message>
        <source>a float signal has 32 bits, a double 64</source>
        <translation>ein Float-Signal hat 32 Bits, ein Double 64</translation>
    </message>
    <message>
        <source>signal %1 reaches beyond the data bytes of message %2</source>
        <translation>Signal %1 reicht über die Datenbytes der Nachricht %2 hinaus</translation>
    </message>
    <message>
        <source>signal %1 overlaps signal %2 at bit %3 of byte %4</source>
        <translation>Signal %1 überdeckt Signal %2 bei Bit %3 von Byte %4</translation>
    </message>
    <message>
        <source>a message has 0 to 64 data bytes</source>
        <translation>eine Nachricht hat 0 bis 64 Datenbytes</translation>
    </message>
    <message>
        <source>a standard identifier lies from 0x000 to 0x7FF, an extended one from 0x00000000 to 0x1FFFFFFF</source>
        <translation>eine Standardkennung liegt zwischen 0x000 und 0x7FF, eine erweiterte zwischen 0x00000000 und 0x1FFFFFFF</translation>
    </message>
    <message>
        <source>message %1 already has the identifier %2</source>
        <translation>Nachricht %1 hat schon die Kennung %2</translation>
    </message>
    <message>
        <source>another message is already named %1</source>
        <translation>eine andere Nachricht heißt schon %1</translation>
    </message>
    <message>
        <source>the file has no message with the identifier %1</source>
        <translation>die Datei hat keine Nachricht mit der Kennung %1</translation>
    </message>
</context>
<context>
    <name>SymbolFileConversion</name>
    <message>
        <source>signal %1 of message %2 is big-endian from bit %3 of a byte into the next, which a DBC file cannot place; left out</source>
        <translation>Signal %1 der Nachricht %2 ist Big-Endian ab Bit %3 eines Bytes bis ins nächste, was eine DBC-Datei nicht abbilden kann; ausgelassen</translation>
    </message>
    <message>
        <source>colours, hexadecimal display and the enabled and single-line settings of messages are not kept in a DBC file</source>
        <translation>Farben, hexadezimale Anzeige und die Einstellungen „aktiviert“ und „einzeilig“ von Nachrichten bleiben in einer DBC-Datei nicht erhalten</translation>
    </message>
    <message>
        <source>watchlists are not kept in a DBC file</source>
        <translation>Beobachtungslisten bleiben in einer DBC-Datei nicht erhalten</translation>
    </message>
    <message>
        <source>%1 and %2 are both symbol files (.symx); one of them must be a DBC file (.dbc)</source>
        <translation>%1 und %2 sind beide Symboldateien (.symx); eine davon muss eine DBC-Datei (.dbc) sein</translation>
    </message>
</context>
<context>
    <name>DbcToSymx</name>
    <message>
        <source>message %1 is a J1939 parameter group; a symbol file decodes it only under its own identifier, not from every sender of its PGN</source>
        <translation>Nachricht %1 ist eine J1939-Parametergruppe; eine Symboldatei dekodiert sie nur unter ihrer eigenen Kennung, nicht von jedem Sender ihrer PGN</translation>
    </message>
    <message>
        <source>message %1 replaces the one on line %2 with the same identifier</source>
        <translation>Nachricht %1 ersetzt die Nachricht mit derselben Kennung in Zeile %2</translation>
    </message>
    <message>
        <source>message %1 has a standard identifier beyond 0x7FF, which no frame carries; set bit 31 of its identifier for an extended one</source>
        <translation>Nachricht %1 hat eine Standardkennung über 0x7FF, die kein Rahmen trägt; setzen Sie Bit 31 ihrer Kennung für eine erweiterte Kennung</translation>
    </message>
    <message>
        <source>%2 (%1 such cases, the first on this line)</source>
        <translation>%2 (%1 solche Fälle, der erste in dieser Zeile)</translation>
    </message>
    <message>
        <source>signal %1 is multiplexed in a message without multiplexor (M); left out</source>
        <translation>Signal %1 ist gemultiplext, aber seine Nachricht hat keinen Multiplexor (M); ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 is a second multiplexor of its message; it converts as a plain signal</source>
        <translation>Signal %1 ist ein zweiter Multiplexor seiner Nachricht; es wird als einfaches Signal umgewandelt</translation>
    </message>
    <message>
        <source>signal %1 is a multiplexed multiplexor; it converts as a multiplexed signal, and the signals it selects are left out</source>
        <translation>Signal %1 ist ein gemultiplexter Multiplexor; es wird als gemultiplextes Signal umgewandelt, und die Signale, die es auswählt, werden ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 depends on the multiplexed multiplexor %2, which a symbol file cannot express; left out</source>
        <translation>Signal %1 hängt vom gemultiplexten Multiplexor %2 ab, was eine Symboldatei nicht ausdrücken kann; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 has a multiplexor value beyond 32 bits; left out</source>
        <translation>Signal %1 hat einen Multiplexorwert über 32 Bit; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 shows for %2 multiplexor values; a symbol file holds at most 256 per signal; left out</source>
        <translation>Signal %1 erscheint bei %2 Multiplexorwerten; eine Symboldatei fasst höchstens 256 je Signal; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 lies beyond the first 8 data bytes, which are all a symbol file decodes; left out</source>
        <translation>Signal %1 liegt jenseits der ersten 8 Datenbytes, die allein eine Symboldatei dekodiert; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 is a Motorola signal whose least significant bit is bit %2 of byte %3; a symbol file&apos;s big-endian signals end at bit 0 of a byte; left out</source>
        <translation>Signal %1 ist ein Motorola-Signal, dessen niederwertigstes Bit Bit %2 von Byte %3 ist; die Big-Endian-Signale einer Symboldatei enden bei Bit 0 eines Bytes; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 is a float of %2 bits instead of 32; left out</source>
        <translation>Signal %1 ist ein Float mit %2 statt 32 Bit; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 is a double of %2 bits instead of 64; left out</source>
        <translation>Signal %1 ist ein Double mit %2 statt 64 Bit; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 has an unknown value type; it converts as an integer</source>
        <translation>Signal %1 hat einen unbekannten Werttyp; es wird als Ganzzahl umgewandelt</translation>
    </message>
    <message>
        <source>value descriptions of signal %1 are kept but not shown: a symbol file shows them for signals of up to 32 bits</source>
        <translation>Wertbeschreibungen von Signal %1 bleiben erhalten, werden aber nicht angezeigt: Eine Symboldatei zeigt sie für Signale bis 32 Bit</translation>
    </message>
    <message>
        <source>signal %1 has a factor or offset with more than 31 decimal places; it is rounded to 31</source>
        <translation>Signal %1 hat einen Faktor oder Offset mit mehr als 31 Nachkommastellen; er wird auf 31 gerundet</translation>
    </message>
    <message>
        <source>signal %1 has the offset %2, which a symbol file keeps with 6 decimal places</source>
        <translation>Signal %1 hat den Offset %2, den eine Symboldatei mit 6 Nachkommastellen speichert</translation>
    </message>
    <message>
        <source>value description %1 lies beyond 32 bits, which a symbol file cannot hold; left out</source>
        <translation>Wertbeschreibung %1 liegt jenseits von 32 Bit, was eine Symboldatei nicht aufnehmen kann; ausgelassen</translation>
    </message>
    <message>
        <source>signal %1 differs from an earlier signal of that name; it is named %2</source>
        <translation>Signal %1 unterscheidet sich von einem früheren Signal dieses Namens; es heißt %2</translation>
    </message>
    <message>
        <source>%1: this is the DBC file itself; the symbol file needs another name</source>
        <translation>%1: Das ist die DBC-Datei selbst; die Symboldatei braucht einen anderen Namen</translation>
    </message>
</context>
<context>
    <name>RedecodeRunner</name>
    <message>
        <source>Decoding the telegrams with the current symbol file...</source>
        <translation>Die Telegramme werden mit der aktuellen Symboldatei dekodiert...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>DbcDatabase</name>
    <message>
        <source>%1: a float signal is 32 bits long and a double one 64; left out</source>
        <translation>%1: Ein Float-Signal ist 32 Bit lang, ein Double-Signal 64; ausgelassen</translation>
    </message>
    <message>
        <source>%1: a length of %2 bits cannot be decoded (1 to 64); left out</source>
        <translation>%1: Eine Länge von %2 Bit kann nicht dekodiert werden (1 bis 64); ausgelassen</translation>
    </message>
    <message>
        <source>%1: its bits lie beyond 64 data bytes; left out</source>
        <translation>%1: Seine Bits liegen jenseits von 64 Datenbytes; ausgelassen</translation>
    </message>
    <message>
        <source>%1: its multiplexor %2 is not a multiplexor of the message; left out</source>
        <translation>%1: Sein Multiplexor %2 ist kein Multiplexor der Botschaft; ausgelassen</translation>
    </message>
    <message>
        <source>%1: its multiplexing depends on itself; left out</source>
        <translation>%1: Sein Multiplexing hängt von ihm selbst ab; ausgelassen</translation>
    </message>
    <message>
        <source>%1: its multiplexor is left out, so it is too</source>
        <translation>%1: Sein Multiplexor ist ausgelassen, daher auch das Signal</translation>
    </message>
    <message>
        <source>%1: a message has at most 64 multiplexors; left out</source>
        <translation>%1: Eine Botschaft hat höchstens 64 Multiplexoren; ausgelassen</translation>
    </message>
    <message>
        <source>%1: more than %2 multiplexors lie above it; left out</source>
        <translation>%1: Mehr als %2 Multiplexoren liegen darüber; ausgelassen</translation>
    </message>
    <message>
        <source>%2 (%1 such signals, the first on this line)</source>
        <translation>%2 (%1 solche Signale, das erste in dieser Zeile)</translation>
    </message>
    <message>
        <source>the signals of %1 belong to no message; left out</source>
        <translation>Die Signale von %1 gehören zu keiner Botschaft; ausgelassen</translation>
    </message>
    <message>
        <source>%1 has the identifier of the message in line %2, which it replaces</source>
        <translation>%1 hat den Identifier der Botschaft in Zeile %2 und ersetzt sie</translation>
    </message>
</context>
<context>
    <name>TransportMessage</name>
    <message>
        <source>already in a session</source>
        <translation>bereits in einer Sitzung</translation>
    </message>
    <message>
        <source>lack of resources</source>
        <translation>keine Ressourcen frei</translation>
    </message>
    <message>
        <source>timeout</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>clear to send while sending</source>
        <translation>Sendefreigabe während des Sendens</translation>
    </message>
    <message>
        <source>maximum retransmissions reached</source>
        <translation>höchste Zahl an Wiederholungen erreicht</translation>
    </message>
    <message>
        <source>unexpected data packet</source>
        <translation>unerwartetes Datenpaket</translation>
    </message>
    <message>
        <source>bad sequence number</source>
        <translation>falsche Folgenummer</translation>
    </message>
    <message>
        <source>duplicate sequence number</source>
        <translation>doppelte Folgenummer</translation>
    </message>
    <message>
        <source>message too large</source>
        <translation>Nachricht zu groß</translation>
    </message>
    <message>
        <source>reason %1</source>
        <translation>Grund %1</translation>
    </message>
    <message>
        <source>%1 of %2 bytes came before the frames stopped (timeout)</source>
        <translation>%1 von %2 Bytes kamen, bevor die Frames ausblieben (Zeitüberschreitung)</translation>
    </message>
    <message>
        <source>%1 of %2 bytes came before the message ended (frames missing)</source>
        <translation>%1 von %2 Bytes kamen, bevor die Nachricht endete (Frames fehlen)</translation>
    </message>
    <message>
        <source>sequence number %1 came where %2 was due</source>
        <translation>Folgenummer %1 kam, wo %2 fällig war</translation>
    </message>
    <message>
        <source>data frames without the start of a message</source>
        <translation>Daten-Frames ohne den Anfang einer Nachricht</translation>
    </message>
    <message>
        <source>the receiver refused the message: flow control reported overflow</source>
        <translation>der Empfänger lehnte die Nachricht ab: die Flusskontrolle meldete Überlauf</translation>
    </message>
    <message>
        <source>announces %1 bytes, more than the %2 bytes a message may have</source>
        <translation>kündigt %1 Bytes an, mehr als die %2 Bytes, die eine Nachricht haben darf</translation>
    </message>
    <message>
        <source>announces %1 bytes, which a frame of %2 bytes cannot carry</source>
        <translation>kündigt %1 Bytes an, die ein Frame von %2 Bytes nicht tragen kann</translation>
    </message>
    <message>
        <source>a single frame says 0 data bytes; it must hold at least one</source>
        <translation>ein Single Frame gibt 0 Datenbytes an; er muss mindestens eines enthalten</translation>
    </message>
    <message>
        <source>a single frame says %1 data bytes but holds %2</source>
        <translation>ein Single Frame gibt %1 Datenbytes an, enthält aber %2</translation>
    </message>
    <message>
        <source>a first frame of %1 bytes is too short to hold the message&apos;s length</source>
        <translation>ein First Frame von %1 Bytes ist zu kurz für die Länge der Nachricht</translation>
    </message>
    <message>
        <source>a first frame announces %1 bytes, which a single frame carries</source>
        <translation>ein First Frame kündigt %1 Bytes an, die ein Single Frame trägt</translation>
    </message>
    <message>
        <source>connection aborted: %1</source>
        <translation>Verbindung abgebrochen: %1</translation>
    </message>
    <message>
        <source>after %1 x response pending</source>
        <translation>nach %1 x Antwort ausstehend</translation>
    </message>
    <message>
        <source>missing bytes %1</source>
        <translation>fehlende Bytes %1</translation>
    </message>
    <message>
        <source> and %1 more ranges</source>
        <translation> und %1 weitere Bereiche</translation>
    </message>
    <message>
        <source>%1 of %2 bytes came, missing bytes %3</source>
        <translation>%1 von %2 Bytes kamen, fehlende Bytes %3</translation>
    </message>
    <message>
        <source>%1 bytes kept, %2 more left out</source>
        <translation>%1 Bytes behalten, %2 weitere ausgelassen</translation>
    </message>
    <message>
        <source>%1 frames listed, %2 more left out</source>
        <translation>%1 Frames aufgeführt, %2 weitere ausgelassen</translation>
    </message>
</context>
<context>
    <name>MessagesView</name>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Source -&gt; Target</source>
        <translation>Quelle -&gt; Ziel</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Payload</source>
        <translation>Nutzdaten</translation>
    </message>
    <message>
        <source>Decoded</source>
        <translation>Dekodiert</translation>
    </message>
    <message>
        <source>All protocols</source>
        <translation>Alle Protokolle</translation>
    </message>
    <message>
        <source>All address pairs</source>
        <translation>Alle Adresspaare</translation>
    </message>
    <message>
        <source>The telegrams of the selected message are no longer held: the telegram limit dropped them.</source>
        <translation>Die Telegramme der gewählten Nachricht sind nicht mehr gespeichert: die Telegrammgrenze hat sie verworfen.</translation>
    </message>
    <message>
        <source>e.g. 7E0:7E8 6F1:6F2x</source>
        <translation>z. B. 7E0:7E8 6F1:6F2x</translation>
    </message>
    <message>
        <source>ISO-TP pairs besides the usual diagnostic identifiers: sender:answerer in hex, separated by spaces;
eight digits or above 7FF are extended identifiers, an x at the end means an address byte before the data</source>
        <translation>ISO-TP-Paare neben den üblichen Diagnose-Identifiern: Sender:Antwortender hexadezimal, durch Leerzeichen getrennt;
acht Ziffern oder über 7FF sind erweiterte Identifier, ein x am Ende bedeutet ein Adressbyte vor den Daten</translation>
    </message>
    <message>
        <source>&amp;Protocol:</source>
        <translation>&amp;Protokoll:</translation>
    </message>
    <message>
        <source>&amp;Address pair:</source>
        <translation>&amp;Adresspaar:</translation>
    </message>
    <message>
        <source>&amp;Declared pairs:</source>
        <translation>&amp;Deklarierte Paare:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no address pair: write sender:answerer in hex, e.g. 7E0:7E8; the pairs declared before stay in force</source>
        <translation>„%1“ ist kein Adresspaar: Sender:Antwortender hexadezimal angeben, z. B. 7E0:7E8; die zuvor deklarierten Paare bleiben gültig</translation>
    </message>
    <message>
        <source>When the message&apos;s first frame came; the rows are in this order</source>
        <translation>Wann der erste Frame der Nachricht kam; die Zeilen stehen in dieser Reihenfolge</translation>
    </message>
</context>
<context>
    <name>SignalCondition</name>
    <message>
        <source>a number</source>
        <translation>eine Zahl</translation>
    </message>
    <message>
        <source>a text</source>
        <translation>ein Text</translation>
    </message>
    <message>
        <source>a condition</source>
        <translation>eine Bedingung</translation>
    </message>
    <message>
        <source>the end of the condition</source>
        <translation>das Ende der Bedingung</translation>
    </message>
    <message>
        <source>a hexadecimal number needs digits after &quot;0x&quot;</source>
        <translation>Eine Hexadezimalzahl braucht Ziffern nach &quot;0x&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>&quot;%1&quot; ist keine Zahl</translation>
    </message>
    <message>
        <source>the number %1 is too large</source>
        <translation>Die Zahl %1 ist zu groß</translation>
    </message>
    <message>
        <source>the text has no closing quote</source>
        <translation>Dem Text fehlt das schließende Anführungszeichen</translation>
    </message>
    <message>
        <source>unexpected character &quot;%1&quot;</source>
        <translation>Unerwartetes Zeichen &quot;%1&quot;</translation>
    </message>
    <message>
        <source>expected an operator or the end, found %1</source>
        <translation>Operator oder Ende erwartet, gefunden: %1</translation>
    </message>
    <message>
        <source>the whole expression must be a condition, such as a comparison, not %2</source>
        <translation>Der ganze Ausdruck muss eine Bedingung sein, etwa ein Vergleich, nicht %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; joins conditions, not %2</source>
        <translation>&quot;%1&quot; verknüpft Bedingungen, nicht %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; takes a condition, not %2</source>
        <translation>&quot;%1&quot; erwartet eine Bedingung, nicht %2</translation>
    </message>
    <message>
        <source>comparisons do not chain: join them with &quot;and&quot;</source>
        <translation>Vergleiche lassen sich nicht verketten: mit &quot;and&quot; verknüpfen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; compares numbers, not %2</source>
        <translation>&quot;%1&quot; vergleicht Zahlen, nicht %2</translation>
    </message>
    <message>
        <source>a text can only be compared with &quot;==&quot; or &quot;!=&quot;</source>
        <translation>Ein Text lässt sich nur mit &quot;==&quot; oder &quot;!=&quot; vergleichen</translation>
    </message>
    <message>
        <source>a text compares with a signal's value text, not with %1</source>
        <translation>Ein Text wird mit dem Wertetext eines Signals verglichen, nicht mit %1</translation>
    </message>
    <message>
        <source>the signal &quot;%1&quot; has no value texts to compare &quot;%2&quot; with</source>
        <translation>Das Signal &quot;%1&quot; hat keine Wertetexte, mit denen &quot;%2&quot; verglichen werden könnte</translation>
    </message>
    <message>
        <source>&quot;%1&quot; calculates with numbers, not %2</source>
        <translation>&quot;%1&quot; rechnet mit Zahlen, nicht mit %2</translation>
    </message>
    <message>
        <source>division by zero</source>
        <translation>Division durch null</translation>
    </message>
    <message>
        <source>&quot;%1&quot; takes a number, not %2</source>
        <translation>&quot;%1&quot; erwartet eine Zahl, nicht %2</translation>
    </message>
    <message>
        <source>expected &quot;)&quot;, found %1</source>
        <translation>&quot;)&quot; erwartet, gefunden: %1</translation>
    </message>
    <message>
        <source>expected a signal, a number or &quot;(&quot;, found %1</source>
        <translation>Signal, Zahl oder &quot;(&quot; erwartet, gefunden: %1</translation>
    </message>
    <message>
        <source>unknown function &quot;%1&quot; (known: abs, min, max, round, floor, ceil)</source>
        <translation>Unbekannte Funktion &quot;%1&quot; (bekannt: abs, min, max, round, floor, ceil)</translation>
    </message>
    <message>
        <source>%1() takes numbers, not %2</source>
        <translation>%1() erwartet Zahlen, nicht %2</translation>
    </message>
    <message>
        <source>%1() takes two arguments</source>
        <translation>%1() erwartet zwei Argumente</translation>
    </message>
    <message>
        <source>unknown signal &quot;%1&quot;</source>
        <translation>Unbekanntes Signal &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the condition nests too deeply</source>
        <translation>Die Bedingung ist zu tief verschachtelt</translation>
    </message>
    <message>
        <source>the condition is empty</source>
        <translation>Die Bedingung ist leer</translation>
    </message>
    <message>
        <source>column %1: %2</source>
        <translation>Spalte %1: %2</translation>
    </message>
    <message>
        <source>the number %1 is too close to zero to be told from 0: write 0</source>
        <translation>Die Zahl %1 liegt zu nah an 0, um sie von 0 zu unterscheiden: 0 schreiben</translation>
    </message>
    <message>
        <source>unexpected byte %1, which is no UTF-8 character</source>
        <translation>Unerwartetes Byte %1, das kein UTF-8-Zeichen ist</translation>
    </message>
</context>
<context>
    <name>BehaviourSearch</name>
    <message>
        <source>the spans hold more than %1 telegrams, more than the search keeps; choose a shorter span</source>
        <translation>Die Zeiträume enthalten mehr als %1 Telegramme, mehr als die Suche hält; wählen Sie einen kürzeren Zeitraum</translation>
    </message>
    <message>
        <source>the span ends before it begins</source>
        <translation>Der Zeitraum endet, bevor er beginnt</translation>
    </message>
    <message>
        <source>no candidate %1 between %2 s and %3 s; the candidates stay as they were</source>
        <translation>Kein Kandidat %1 zwischen %2 s und %3 s; die Kandidaten bleiben, wie sie waren</translation>
    </message>
    <message>
        <source>3 or more values</source>
        <translation>3 oder mehr Werte</translation>
    </message>
    <message>
        <source>2 values</source>
        <translation>2 Werte</translation>
    </message>
    <message>
        <source>and 1 wider range alike</source>
        <translation>und 1 breiterer Bereich gleichwertig</translation>
    </message>
    <message>
        <source>and %1 wider ranges alike</source>
        <translation>und %1 breitere Bereiche gleichwertig</translation>
    </message>
</context>
<context>
    <name>SignalWatchPanel</name>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Änderungen</translation>
    </message>
    <message>
        <source>Last Change</source>
        <translation>Letzte Änderung</translation>
    </message>
    <message>
        <source>Telegrams</source>
        <translation>Telegramme</translation>
    </message>
    <message>
        <source>Signal or Message.Signal</source>
        <translation>Signal oder Nachricht.Signal</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>R&amp;eset</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
    <message>
        <source>Start the figures afresh</source>
        <translation>Die Werte neu beginnen</translation>
    </message>
    <message>
        <source>Not in the symbol files: %1</source>
        <translation>Nicht in den Symboldateien: %1</translation>
    </message>
    <message>
        <source>No signal &quot;%1&quot; in the symbol files</source>
        <translation>Kein Signal „%1“ in den Symboldateien</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Add to Symbol &amp;File...</source>
        <translation>Zur Symbol&amp;datei hinzufügen...</translation>
    </message>
</context>
<context>
    <name>BehaviourSearchDialog</name>
    <message>
        <source>Reading the recording...</source>
        <translation>Die Aufzeichnung wird gelesen ...</translation>
    </message>
    <message>
        <source>The reading of the recording was cancelled.</source>
        <translation>Das Lesen der Aufzeichnung wurde abgebrochen.</translation>
    </message>
    <message>
        <source>&amp;Plot</source>
        <translation>&amp;Plotten</translation>
    </message>
    <message>
        <source>&amp;Watch</source>
        <translation>&amp;Beobachten</translation>
    </message>
    <message>
        <source>Adds the candidate to the signal watch panel</source>
        <translation>Nimmt den Kandidaten in die Signalbeobachtung auf</translation>
    </message>
    <message>
        <source>Plots the candidate&apos;s values as whole numbers</source>
        <translation>Zeichnet die Werte des Kandidaten als ganze Zahlen</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>hat sich geändert</translation>
    </message>
    <message>
        <source>did not change</source>
        <translation>hat sich nicht geändert</translation>
    </message>
    <message>
        <source>increased</source>
        <translation>ist gestiegen</translation>
    </message>
    <message>
        <source>decreased</source>
        <translation>ist gefallen</translation>
    </message>
    <message>
        <source>equals</source>
        <translation>ist gleich</translation>
    </message>
    <message>
        <source>Find a Signal by Its Behaviour</source>
        <translation>Ein Signal nach seinem Verhalten suchen</translation>
    </message>
    <message>
        <source>From the &amp;Selected Rows</source>
        <translation>Aus den &amp;gewählten Zeilen</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Between:</source>
        <translation>Zwischen:</translation>
    </message>
    <message>
        <source>The quantity:</source>
        <translation>Die Größe:</translation>
    </message>
    <message>
        <source>&amp;Narrow</source>
        <translation>&amp;Eingrenzen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Start &amp;Over</source>
        <translation>&amp;Neu beginnen</translation>
    </message>
    <message>
        <source>&amp;Copy as DBC Line</source>
        <translation>Als DBC-Zeile &amp;kopieren</translation>
    </message>
    <message>
        <source>Candidate</source>
        <translation>Kandidat</translation>
    </message>
    <message>
        <source>What it did</source>
        <translation>Was er tat</translation>
    </message>
    <message>
        <source>%1 telegrams of %2 identifiers over %3 s</source>
        <translation>%1 Telegramme von %2 Kennungen über %3 s</translation>
    </message>
    <message>
        <source>Say what the quantity did between two times, then Narrow.</source>
        <translation>Sagen Sie, was die Größe zwischen zwei Zeiten tat, und grenzen Sie dann ein.</translation>
    </message>
    <message>
        <source>The span ends before it begins.</source>
        <translation>Die Spanne endet, bevor sie beginnt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no whole number.</source>
        <translation>„%1“ ist keine ganze Zahl.</translation>
    </message>
    <message>
        <source>Select the rows of the span in the scroll list first.</source>
        <translation>Wählen Sie zuerst die Zeilen der Spanne in der fortlaufenden Liste.</translation>
    </message>
    <message>
        <source>1 candidate</source>
        <translation>1 Kandidat</translation>
    </message>
    <message>
        <source>%1 candidates</source>
        <translation>%1 Kandidaten</translation>
    </message>
    <message>
        <source>after 1 condition</source>
        <translation>nach 1 Bedingung</translation>
    </message>
    <message>
        <source>after %1 conditions</source>
        <translation>nach %1 Bedingungen</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Alike</source>
        <translation>Gleichwertig</translation>
    </message>
    <message>
        <source>Add to Symbol &amp;File...</source>
        <translation>Zur Symbol&amp;datei hinzufügen...</translation>
    </message>
    <message>
        <source>Adds the candidate as a signal to a DBC file of the symbol folder</source>
        <translation>Fügt den Kandidaten als Signal einer DBC-Datei des Symbolordners hinzu</translation>
    </message>
</context>
<context>
    <name>RecordingIndex</name>
    <message>
        <source>%1: a %2 file is not read in pieces</source>
        <translation>%1: eine %2-Datei wird nicht stückweise gelesen</translation>
    </message>
    <message>
        <source>%1 holds fewer records than when it was read: it has changed</source>
        <translation>%1 enthält weniger Einträge als beim Lesen: die Datei hat sich geändert</translation>
    </message>
    <message>
        <source>%1: this %2 file is laid out so that it cannot be read in pieces</source>
        <translation>%1: diese %2-Datei ist so angelegt, dass sie nicht stückweise gelesen werden kann</translation>
    </message>
</context>
<context>
    <name>GoToDialog</name>
    <message>
        <source>Go To</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>Telegram &amp;number</source>
        <translation>Telegramm&amp;nummer</translation>
    </message>
    <message>
        <source>&amp;Time</source>
        <translation>&amp;Zeit</translation>
    </message>
    <message>
        <source>&amp;Go To</source>
        <translation>&amp;Gehe zu</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The list shows the telegrams %1 to %2.</source>
        <translation>Die Liste zeigt die Telegramme %1 bis %2.</translation>
    </message>
    <message>
        <source>Seconds from the first telegram, as 12%1345.</source>
        <translation>Sekunden ab dem ersten Telegramm, etwa 12%1345.</translation>
    </message>
    <message>
        <source>A date and time as the list shows them, as %1, or a time of day alone: the first time it comes from the first telegram on.</source>
        <translation>Datum und Uhrzeit, wie die Liste sie zeigt, etwa %1, oder nur eine Uhrzeit: ihr erstes Auftreten ab dem ersten Telegramm.</translation>
    </message>
    <message>
        <source>The list shows no telegram.</source>
        <translation>Die Liste zeigt kein Telegramm.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a telegram number.</source>
        <translation>&quot;%1&quot; ist keine Telegrammnummer.</translation>
    </message>
    <message>
        <source>There is no telegram %1: the list shows the telegrams %2 to %3.</source>
        <translation>Es gibt kein Telegramm %1: Die Liste zeigt die Telegramme %2 bis %3.</translation>
    </message>
    <message>
        <source>There is no telegram %1.</source>
        <translation>Es gibt kein Telegramm %1.</translation>
    </message>
    <message>
        <source>Type the time to go to.</source>
        <translation>Geben Sie die Zeit ein, zu der gesprungen werden soll.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a time: type the seconds from the first telegram.</source>
        <translation>&quot;%1&quot; ist keine Zeit: Geben Sie die Sekunden ab dem ersten Telegramm ein.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a time: type it as the list shows it, as %2.</source>
        <translation>&quot;%1&quot; ist keine Zeit: Geben Sie sie so ein, wie die Liste sie zeigt, etwa %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no date of the form %2.</source>
        <translation>&quot;%1&quot; enthält kein Datum der Form %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lies outside the times a telegram can have.</source>
        <translation>&quot;%1&quot; liegt außerhalb der Zeiten, die ein Telegramm haben kann.</translation>
    </message>
    <message>
        <source>No telegram came at %1 or later.</source>
        <translation>Um %1 oder später kam kein Telegramm.</translation>
    </message>
</context>
<context>
    <name>ObdServices</name>
    <message>
        <source>Show current data</source>
        <translation>Aktuelle Daten anzeigen</translation>
    </message>
    <message>
        <source>Show freeze frame data</source>
        <translation>Freeze-Frame-Daten anzeigen</translation>
    </message>
    <message>
        <source>Show stored DTCs</source>
        <translation>Gespeicherte Fehlercodes anzeigen</translation>
    </message>
    <message>
        <source>Clear DTCs</source>
        <translation>Fehlercodes löschen</translation>
    </message>
    <message>
        <source>Oxygen sensor test results</source>
        <translation>Testergebnisse der Lambdasonden</translation>
    </message>
    <message>
        <source>On-board monitoring test results</source>
        <translation>Testergebnisse der On-Board-Überwachung</translation>
    </message>
    <message>
        <source>Show pending DTCs</source>
        <translation>Anstehende Fehlercodes anzeigen</translation>
    </message>
    <message>
        <source>Control on-board system</source>
        <translation>On-Board-System steuern</translation>
    </message>
    <message>
        <source>Request vehicle information</source>
        <translation>Fahrzeuginformationen anfordern</translation>
    </message>
    <message>
        <source>Show permanent DTCs</source>
        <translation>Permanente Fehlercodes anzeigen</translation>
    </message>
    <message>
        <source>%1 response</source>
        <translation>%1 (Antwort)</translation>
    </message>
    <message>
        <source>calculated engine load</source>
        <translation>berechnete Motorlast</translation>
    </message>
    <message>
        <source>engine coolant temperature</source>
        <translation>Kühlmitteltemperatur</translation>
    </message>
    <message>
        <source>short term fuel trim bank 1</source>
        <translation>kurzfristige Kraftstoffkorrektur Bank 1</translation>
    </message>
    <message>
        <source>long term fuel trim bank 1</source>
        <translation>langfristige Kraftstoffkorrektur Bank 1</translation>
    </message>
    <message>
        <source>short term fuel trim bank 2</source>
        <translation>kurzfristige Kraftstoffkorrektur Bank 2</translation>
    </message>
    <message>
        <source>long term fuel trim bank 2</source>
        <translation>langfristige Kraftstoffkorrektur Bank 2</translation>
    </message>
    <message>
        <source>fuel pressure</source>
        <translation>Kraftstoffdruck</translation>
    </message>
    <message>
        <source>intake manifold absolute pressure</source>
        <translation>Saugrohr-Absolutdruck</translation>
    </message>
    <message>
        <source>engine speed</source>
        <translation>Motordrehzahl</translation>
    </message>
    <message>
        <source>vehicle speed</source>
        <translation>Fahrzeuggeschwindigkeit</translation>
    </message>
    <message>
        <source>timing advance</source>
        <translation>Zündzeitpunkt</translation>
    </message>
    <message>
        <source>intake air temperature</source>
        <translation>Ansauglufttemperatur</translation>
    </message>
    <message>
        <source>mass air flow rate</source>
        <translation>Luftmassenstrom</translation>
    </message>
    <message>
        <source>throttle position</source>
        <translation>Drosselklappenstellung</translation>
    </message>
    <message>
        <source>run time since engine start</source>
        <translation>Laufzeit seit Motorstart</translation>
    </message>
    <message>
        <source>distance traveled with MIL on</source>
        <translation>Fahrstrecke mit leuchtender MIL</translation>
    </message>
    <message>
        <source>fuel tank level input</source>
        <translation>Tankfüllstand</translation>
    </message>
    <message>
        <source>distance traveled since codes cleared</source>
        <translation>Fahrstrecke seit dem Löschen der Fehlercodes</translation>
    </message>
    <message>
        <source>absolute barometric pressure</source>
        <translation>absoluter Luftdruck</translation>
    </message>
    <message>
        <source>control module voltage</source>
        <translation>Steuergerätespannung</translation>
    </message>
    <message>
        <source>ambient air temperature</source>
        <translation>Umgebungslufttemperatur</translation>
    </message>
    <message>
        <source>engine oil temperature</source>
        <translation>Motoröltemperatur</translation>
    </message>
    <message>
        <source>engine fuel rate</source>
        <translation>Kraftstoffverbrauch</translation>
    </message>
    <message>
        <source>calibration ID</source>
        <translation>Kalibrierungs-ID</translation>
    </message>
    <message>
        <source>ECU name</source>
        <translation>Steuergerätename</translation>
    </message>
    <message>
        <source>supported PIDs</source>
        <translation>unterstützte PIDs</translation>
    </message>
</context>
<context>
    <name>SignalExport</name>
    <message>
        <source>Export Signals</source>
        <translation>Signale exportieren</translation>
    </message>
    <message>
        <source>&amp;Watched signals (%1)</source>
        <translation>&amp;Beobachtete Signale (%1)</translation>
    </message>
    <message>
        <source>&amp;Plotted signals (%1)</source>
        <translation>&amp;Geplottete Signale (%1)</translation>
    </message>
    <message>
        <source>&amp;Every signal of the symbol files in use (%1)</source>
        <translation>&amp;Alle Signale der verwendeten Symboldateien (%1)</translation>
    </message>
    <message>
        <source>The whole &amp;recording</source>
        <translation>Die ganze &amp;Aufzeichnung</translation>
    </message>
    <message>
        <source>The &amp;selected telegrams: %1</source>
        <translation>Die a&amp;usgewählten Telegramme: %1</translation>
    </message>
    <message>
        <source>The &amp;selected telegrams</source>
        <translation>Die a&amp;usgewählten Telegramme</translation>
    </message>
    <message>
        <source>The span the p&amp;lot shows: %1</source>
        <translation>Der im P&amp;lot gezeigte Zeitraum: %1</translation>
    </message>
    <message>
        <source>The span the p&amp;lot shows</source>
        <translation>Der im P&amp;lot gezeigte Zeitraum</translation>
    </message>
    <message>
        <source>Signal-level &amp;MF4</source>
        <translation>&amp;MF4 mit Signalen</translation>
    </message>
    <message>
        <source>Wide &amp;CSV, a column per signal</source>
        <translation>Breite &amp;CSV-Datei, eine Spalte je Signal</translation>
    </message>
    <message>
        <source>C&amp;ompress the MF4 file</source>
        <translation>MF4-Datei k&amp;omprimieren</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Signals</source>
        <translation>Signale</translation>
    </message>
    <message>
        <source>Telegrams</source>
        <translation>Telegramme</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>The symbol files in use define no signal. Load a symbol file to export its signals.</source>
        <translation>Die verwendeten Symboldateien definieren kein Signal. Laden Sie eine Symboldatei, um ihre Signale zu exportieren.</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>%1 s to %2 s</source>
        <translation>%1 s bis %2 s</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>MF4 files (*.mf4)</source>
        <translation>MF4-Dateien (*.mf4)</translation>
    </message>
    <message>
        <source>Cannot export to %1: the recording shown is read from it.</source>
        <translation>Export nach %1 nicht möglich: Die angezeigte Aufzeichnung wird aus dieser Datei gelesen.</translation>
    </message>
    <message>
        <source>Exporting the signals...</source>
        <translation>Die Signale werden exportiert ...</translation>
    </message>
    <message>
        <source>An error has occurred while exporting the signals.</source>
        <translation>Beim Exportieren der Signale ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Signals exported to %1.</source>
        <translation>Signale nach %1 exportiert.</translation>
    </message>
</context>
<context>
    <name>DbcEditWindow</name>
    <message>
        <source>Press on a bit and drag to another to mark the signal&apos;s bits.</source>
        <translation>Auf ein Bit drücken und zu einem anderen ziehen, um die Bits des Signals zu markieren.</translation>
    </message>
    <message>
        <source>Byte %1, bit %2: %3</source>
        <translation>Byte %1, Bit %2: %3</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is no number</source>
        <translation>%1: &apos;%2&apos; ist keine Zahl</translation>
    </message>
    <message>
        <source>%1 is no node of the file (BU_)</source>
        <translation>%1 ist kein Knoten der Datei (BU_)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Identifier / Bits</source>
        <translation>Kennung / Bits</translation>
    </message>
    <message>
        <source>Length / Scaling</source>
        <translation>Länge / Skalierung</translation>
    </message>
    <message>
        <source>New &amp;Message...</source>
        <translation>Neue &amp;Nachricht...</translation>
    </message>
    <message>
        <source>New S&amp;ignal...</source>
        <translation>Neues S&amp;ignal...</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Bearbeiten...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>%1[*] - DBC Editor</source>
        <translation>%1[*] - DBC-Editor</translation>
    </message>
    <message>
        <source>Save DBC File As</source>
        <translation>DBC-Datei speichern unter</translation>
    </message>
    <message>
        <source>DBC files (*.dbc)</source>
        <translation>DBC-Dateien (*.dbc)</translation>
    </message>
    <message>
        <source>%1 was changed on disk since it was read. Overwrite it with the edited file?</source>
        <translation>%1 wurde auf der Festplatte geändert, seit sie gelesen wurde. Mit der bearbeiteten Datei überschreiben?</translation>
    </message>
    <message>
        <source>The edits of %1 are not saved. Save them?</source>
        <translation>Die Änderungen an %1 sind nicht gespeichert. Speichern?</translation>
    </message>
    <message>
        <source>New Message</source>
        <translation>Neue Nachricht</translation>
    </message>
    <message>
        <source>Message %1</source>
        <translation>Nachricht %1</translation>
    </message>
    <message>
        <source>Hexadecimal: 0 to 7FF, extended 0 to 1FFFFFFF</source>
        <translation>Hexadezimal: 0 bis 7FF, erweitert 0 bis 1FFFFFFF</translation>
    </message>
    <message>
        <source>Extended (29 bits)</source>
        <translation>Erweitert (29 Bit)</translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> Bytes</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keiner)</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Identifier:</source>
        <translation>Kennung:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>Sender:</source>
        <translation>Sender:</translation>
    </message>
    <message>
        <source>Cycle time:</source>
        <translation>Zykluszeit:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Identifier: &apos;%1&apos; is no hexadecimal identifier</source>
        <translation>Kennung: &apos;%1&apos; ist keine hexadezimale Kennung</translation>
    </message>
    <message>
        <source>Value texts, line %1: &apos;%2&apos; does not begin with a whole number</source>
        <translation>Werttexte, Zeile %1: &apos;%2&apos; beginnt nicht mit einer ganzen Zahl</translation>
    </message>
    <message>
        <source>Signal of %1</source>
        <translation>Signal von %1</translation>
    </message>
    <message>
        <source>New Signal of %1</source>
        <translation>Neues Signal von %1</translation>
    </message>
    <message>
        <source>Intel (little-endian)</source>
        <translation>Intel (Little-Endian)</translation>
    </message>
    <message>
        <source>Motorola (big-endian)</source>
        <translation>Motorola (Big-Endian)</translation>
    </message>
    <message>
        <source>Unsigned</source>
        <translation>Ohne Vorzeichen</translation>
    </message>
    <message>
        <source>Signed</source>
        <translation>Mit Vorzeichen</translation>
    </message>
    <message>
        <source>Float (32 bits)</source>
        <translation>Gleitkomma (32 Bit)</translation>
    </message>
    <message>
        <source>Double (64 bits)</source>
        <translation>Gleitkomma doppelt (64 Bit)</translation>
    </message>
    <message>
        <source>One per line: value, then text (0 Off)</source>
        <translation>Einer pro Zeile: Wert, dann Text (0 Aus)</translation>
    </message>
    <message>
        <source>Nodes of the file, separated by commas</source>
        <translation>Knoten der Datei, durch Kommas getrennt</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Multiplexor</source>
        <translation>Multiplexor</translation>
    </message>
    <message>
        <source>Multiplexed by value</source>
        <translation>Gemultiplext nach Wert</translation>
    </message>
    <message>
        <source>Multiplexed and multiplexor</source>
        <translation>Gemultiplext und Multiplexor</translation>
    </message>
    <message>
        <source>Present while %1 is %2; kept while the role and value stay.</source>
        <translation>Vorhanden, solange %1 %2 ist; bleibt erhalten, solange Rolle und Wert bleiben.</translation>
    </message>
    <message>
        <source>Start bit:</source>
        <translation>Startbit:</translation>
    </message>
    <message>
        <source>Byte order:</source>
        <translation>Bytereihenfolge:</translation>
    </message>
    <message>
        <source>Value type:</source>
        <translation>Werttyp:</translation>
    </message>
    <message>
        <source>Factor:</source>
        <translation>Faktor:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Offset:</translation>
    </message>
    <message>
        <source>Minimum:</source>
        <translation>Minimum:</translation>
    </message>
    <message>
        <source>Maximum:</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>Einheit:</translation>
    </message>
    <message>
        <source>Value texts:</source>
        <translation>Werttexte:</translation>
    </message>
    <message>
        <source>Receivers:</source>
        <translation>Empfänger:</translation>
    </message>
    <message>
        <source>Multiplexing:</source>
        <translation>Multiplexing:</translation>
    </message>
    <message>
        <source>Multiplexor value:</source>
        <translation>Multiplexor-Wert:</translation>
    </message>
    <message>
        <source>Bits (byte by row, bit 7 to 0):</source>
        <translation>Bits (ein Byte pro Zeile, Bit 7 bis 0):</translation>
    </message>
    <message>
        <source>Factor</source>
        <translation>Faktor</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Multiplexor value: &apos;%1&apos; is no whole number</source>
        <translation>Multiplexor-Wert: &apos;%1&apos; ist keine ganze Zahl</translation>
    </message>
</context>
</TS>
