<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ADCDrift</name>
    <message>
        <source>none</source>
        <translation>niemanden</translation>
    </message>
    <message>
        <source>ADC impersonates %1, gcloud %2</source>
        <translation>ADC agiert als %1, gcloud als %2</translation>
    </message>
    <message>
        <source>ADC impersonates %1, gcloud no one</source>
        <translation>ADC agiert als %1, gcloud als niemand</translation>
    </message>
    <message>
        <source>ADC quota project is %1, not %2</source>
        <translation>ADC-Kontingentprojekt %1 statt %2</translation>
    </message>
    <message>
        <source>%2: code runs as %1</source>
        <translation>%2: Code läuft als %1</translation>
    </message>
    <message>
        <source>a service account</source>
        <translation>ein Dienstkonto</translation>
    </message>
    <message>
        <source>%1 names %2: no usable credentials</source>
        <translation>%1 nennt %2: keine verwendbaren Anmeldedaten</translation>
    </message>
    <message>
        <source>Set quota to %1</source>
        <translation>Kontingent auf %1 setzen</translation>
    </message>
    <message>
        <source>Impersonate the same for ADC</source>
        <translation>Für ADC dieselbe Identität übernehmen</translation>
    </message>
    <message>
        <source>Sign in ADC as yourself</source>
        <translation>ADC mit dem eigenen Konto anmelden</translation>
    </message>
    <message>
        <source>ADC act as you, gcloud impersonates %1</source>
        <translation>ADC handeln als Sie, gcloud als %1</translation>
    </message>
</context>
<context>
    <name>ADCManagerView</name>
    <message>
        <source>Run ADC Login (opens browser)</source>
        <translation>ADC-Anmeldung starten (öffnet den Browser)</translation>
    </message>
    <message>
        <source>Set Quota Project</source>
        <translation>Kontingentprojekt festlegen</translation>
    </message>
    <message>
        <source>Use Active Project as Quota Project</source>
        <translation>Aktives Projekt als Kontingentprojekt verwenden</translation>
    </message>
    <message>
        <source>Current ADC Status</source>
        <translation>Aktueller ADC-Status</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Valid:</source>
        <translation>Gültig:</translation>
    </message>
    <message>
        <source>Client Email:</source>
        <translation>Client-E-Mail:</translation>
    </message>
    <message>
        <source>Quota Project:</source>
        <translation>Kontingentprojekt:</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>Quota project ID</source>
        <translation>ID des Kontingentprojekts</translation>
    </message>
    <message>
        <source>User Credentials (authorized_user)</source>
        <translation>Nutzeranmeldedaten (authorized_user)</translation>
    </message>
    <message>
        <source>Service Account Key</source>
        <translation>Dienstkontoschlüssel</translation>
    </message>
    <message>
        <source>Impersonated Service Account</source>
        <translation>Dienstkonto (Identitätsübernahme)</translation>
    </message>
    <message>
        <source>Not Configured</source>
        <translation>Nicht eingerichtet</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Waiting for the ADC sign-in in your browser...</source>
        <translation>Warte auf die ADC-Anmeldung im Browser...</translation>
    </message>
    <message>
        <source>Setting the quota project...</source>
        <translation>Kontingentprojekt wird festgelegt...</translation>
    </message>
</context>
<context>
    <name>ADCStatusView</name>
    <message>
        <source>configured</source>
        <translation>eingerichtet</translation>
    </message>
    <message>
        <source>ADC Login</source>
        <translation>ADC-Anmeldung</translation>
    </message>
    <message>
        <source>Set Quota Project</source>
        <translation>Kontingentprojekt festlegen</translation>
    </message>
    <message>
        <source>Application Default Credentials</source>
        <translation>Standardanmeldedaten für Anwendungen</translation>
    </message>
    <message>
        <source>Quota: </source>
        <translation>Kontingent: </translation>
    </message>
    <message>
        <source>Waiting for the sign-in in your browser. The sign-in link was copied: paste it into a browser if none opened.</source>
        <translation>Warte auf die Anmeldung im Browser. Der Anmeldelink wurde kopiert: Fügen Sie ihn in einen Browser ein, falls sich keiner geöffnet hat.</translation>
    </message>
    <message>
        <source>Waiting for the sign-in in your browser...</source>
        <translation>Warte auf die Anmeldung im Browser...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel the sign-in</source>
        <translation>Anmeldung abbrechen</translation>
    </message>
</context>
<context>
    <name>AccountSwitcherView</name>
    <message>
        <source>No authenticated accounts</source>
        <translation>Keine angemeldeten Konten</translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>Konten</translation>
    </message>
    <message>
        <source>, active</source>
        <translation>, aktiv</translation>
    </message>
    <message>
        <source>active</source>
        <translation>aktiv</translation>
    </message>
</context>
<context>
    <name>ActiveContextView</name>
    <message>
        <source>Active Context</source>
        <translation>Aktiver Kontext</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Impersonating</source>
        <translation>Agiert als</translation>
    </message>
    <message>
        <source>ADC</source>
        <translation>ADC</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <source>Copied!</source>
        <translation>Kopiert!</translation>
    </message>
    <message>
        <source>Copy Identity Token</source>
        <translation>Identitätstoken kopieren</translation>
    </message>
    <message>
        <source>Cleared from the clipboard %1 s after copying</source>
        <translation>Wird %1 s nach dem Kopieren aus der Zwischenablage entfernt</translation>
    </message>
    <message>
        <source>Credentials file: %1</source>
        <translation>Anmeldedatei: %1</translation>
    </message>
    <message>
        <source>From the environment: %1</source>
        <translation>Aus der Umgebung: %1</translation>
    </message>
    <message>
        <source>Corvel was started with %1 set. gcloud started with the same environment uses it whatever its configuration says: switching here changes the configuration only.</source>
        <translation>Corvel wurde mit gesetztem %1 gestartet. Ein gcloud, das mit derselben Umgebung startet, verwendet diesen Wert unabhängig von seiner Konfiguration: Ein Wechsel hier ändert nur die Konfiguration.</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>%1 %2 matches the rule %3</source>
        <translation>%1 %2 passt zur Regel %3</translation>
    </message>
    <message>
        <source>Open in Console</source>
        <translation>In der Console öffnen</translation>
    </message>
    <message>
        <source>Audience (optional), e.g. https://my-service.run.app</source>
        <translation>Zielgruppe (optional), z. B. https://my-service.run.app</translation>
    </message>
    <message>
        <source>Identity token audience</source>
        <translation>Zielgruppe des Identitätstokens</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>gcloud needs a new sign-in</source>
        <translation>gcloud braucht eine neue Anmeldung</translation>
    </message>
    <message>
        <source>Not signed in to gcloud</source>
        <translation>Nicht bei gcloud angemeldet</translation>
    </message>
    <message>
        <source>gcloud: Google not reachable, sign-in not checked</source>
        <translation>gcloud: Google nicht erreichbar, Anmeldung nicht geprüft</translation>
    </message>
    <message>
        <source>ADC needs a new sign-in</source>
        <translation>ADC brauchen eine neue Anmeldung</translation>
    </message>
    <message>
        <source>ADC: Google not reachable, sign-in not checked</source>
        <translation>ADC: Google nicht erreichbar, Anmeldung nicht geprüft</translation>
    </message>
    <message>
        <source>Opens as %1: the console signs in people, not the service account %2 gcloud impersonates</source>
        <translation>Öffnet als %1: Die Console meldet Personen an, nicht das Dienstkonto %2, als das gcloud handelt</translation>
    </message>
    <message>
        <source>Opens as %1</source>
        <translation>Öffnet als %1</translation>
    </message>
    <message>
        <source>Copy Identity Token asks gcloud for a token with this audience; empty for gcloud&apos;s default</source>
        <translation>„Identitätstoken kopieren“ fragt gcloud nach einem Token für diese Zielgruppe; leer für die von gcloud vorgegebene</translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>Corvel</source>
        <translation>Corvel</translation>
    </message>
    <message>
        <source>Open Corvel</source>
        <translation>Corvel öffnen</translation>
    </message>
</context>
<context>
    <name>AppError</name>
    <message>
        <source>gcloud command failed (exit %1): </source>
        <translation>gcloud-Befehl fehlgeschlagen (Exit-Code %1): </translation>
    </message>
    <message>
        <source>Could not read config file: </source>
        <translation>Konfigurationsdatei konnte nicht gelesen werden: </translation>
    </message>
    <message>
        <source>Failed to parse gcloud output: </source>
        <translation>Ausgabe von gcloud konnte nicht ausgewertet werden: </translation>
    </message>
    <message>
        <source>gcloud CLI not found. Please install the Google Cloud SDK.</source>
        <translation>gcloud CLI nicht gefunden. Bitte installieren Sie das Google Cloud SDK.</translation>
    </message>
    <message>
        <source>gcloud command failed (exit %1)</source>
        <translation>gcloud-Befehl fehlgeschlagen (Exit-Code %1)</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 seconds and was stopped.</source>
        <translation>%1 hat nicht innerhalb von %2 Sekunden geantwortet und wurde beendet.</translation>
    </message>
    <message>
        <source>The gcloud run was cancelled.</source>
        <translation>Der gcloud-Aufruf wurde abgebrochen.</translation>
    </message>
</context>
<context>
    <name>AuthStateManager</name>
    <message>
        <source>Client libraries in Corvel&apos;s environment keep using &quot;%1&quot;: %2 is set</source>
        <translation>Clientbibliotheken in der Umgebung von Corvel verwenden weiterhin „%1“: %2 ist gesetzt</translation>
    </message>
    <message>
        <source>Not signed in to gcloud</source>
        <translation>Nicht bei gcloud angemeldet</translation>
    </message>
    <message>
        <source>gcloud gives tokens for an audience to service accounts only: impersonate one, or sign in as one</source>
        <translation>gcloud gibt Tokens für eine Zielgruppe nur Dienstkonten: Handeln Sie als eines, oder melden Sie sich als eines an</translation>
    </message>
</context>
<context>
    <name>ConfigurationEditorView</name>
    <message>
        <source>Create Configuration</source>
        <translation>Konfiguration erstellen</translation>
    </message>
    <message>
        <source>Configurations</source>
        <translation>Konfigurationen</translation>
    </message>
    <message>
        <source>active</source>
        <translation>aktiv</translation>
    </message>
    <message>
        <source>Project: </source>
        <translation>Projekt: </translation>
    </message>
    <message>
        <source>Account: </source>
        <translation>Konto: </translation>
    </message>
    <message>
        <source>Region: </source>
        <translation>Region: </translation>
    </message>
    <message>
        <source>Activate</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Activate configuration %1</source>
        <translation>Konfiguration %1 aktivieren</translation>
    </message>
    <message>
        <source>Delete configuration %1</source>
        <translation>Konfiguration %1 löschen</translation>
    </message>
    <message>
        <source>New Configuration</source>
        <translation>Neue Konfiguration</translation>
    </message>
    <message>
        <source>Configuration name</source>
        <translation>Name der Konfiguration</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Creating configuration</source>
        <translation>Konfiguration wird erstellt</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>Zone: </source>
        <translation>Zone: </translation>
    </message>
    <message>
        <source>Impersonates: </source>
        <translation>Agiert als: </translation>
    </message>
    <message>
        <source>Delete Configuration</source>
        <translation>Konfiguration löschen</translation>
    </message>
    <message>
        <source>Delete the configuration %1? Its project, account and other properties are lost.</source>
        <translation>Die Konfiguration %1 löschen? Ihr Projekt, ihr Konto und ihre anderen Eigenschaften gehen verloren.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>ConfigurationListModel</name>
    <message>
        <source>%1, active</source>
        <translation>%1, aktiv</translation>
    </message>
</context>
<context>
    <name>ConfigurationListView</name>
    <message>
        <source>Configurations</source>
        <translation>Konfigurationen</translation>
    </message>
</context>
<context>
    <name>ConfigurationSwitcherView</name>
    <message>
        <source>Manage Configurations...</source>
        <translation>Konfigurationen verwalten...</translation>
    </message>
    <message>
        <source>Configurations</source>
        <translation>Konfigurationen</translation>
    </message>
</context>
<context>
    <name>ConsoleLink</name>
    <message>
        <source>A console page must not contain a control character</source>
        <translation>Eine Console-Seite darf kein Steuerzeichen enthalten</translation>
    </message>
    <message>
        <source>Invalid console page &quot;%1&quot;</source>
        <translation>Ungültige Console-Seite „%1“</translation>
    </message>
    <message>
        <source>Could not build the console address</source>
        <translation>Die Adresse der Console ließ sich nicht bilden</translation>
    </message>
</context>
<context>
    <name>ContextNotifier</name>
    <message>
        <source>Corvel could not refresh the gcloud context</source>
        <translation>Corvel konnte den gcloud-Kontext nicht aktualisieren</translation>
    </message>
    <message>
        <source>configuration %1</source>
        <translation>Konfiguration %1</translation>
    </message>
    <message>
        <source>project %1</source>
        <translation>Projekt %1</translation>
    </message>
    <message>
        <source>account %1</source>
        <translation>Konto %1</translation>
    </message>
    <message>
        <source>gcloud is now in %1</source>
        <translation>gcloud ist jetzt in %1</translation>
    </message>
    <message>
        <source>Changed outside Corvel: %1. %2 %3 matches %4.</source>
        <translation>Außerhalb von Corvel geändert: %1. %2 %3 passt zu %4.</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Application Default Credentials now impersonate %1.</source>
        <translation>Die Standardanmeldedaten für Anwendungen agieren jetzt als %1.</translation>
    </message>
    <message>
        <source>Application Default Credentials are ready.</source>
        <translation>Die Standardanmeldedaten für Anwendungen sind bereit.</translation>
    </message>
    <message>
        <source>Open Corvel</source>
        <translation>Corvel öffnen</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>gcloud now uses %1.</source>
        <translation>gcloud verwendet jetzt %1.</translation>
    </message>
    <message>
        <source>gcloud is signed in.</source>
        <translation>gcloud ist angemeldet.</translation>
    </message>
    <message>
        <source>gcloud and ADC need a new sign-in</source>
        <translation>gcloud und ADC brauchen eine neue Anmeldung</translation>
    </message>
    <message>
        <source>gcloud needs a new sign-in</source>
        <translation>gcloud braucht eine neue Anmeldung</translation>
    </message>
    <message>
        <source>ADC needs a new sign-in</source>
        <translation>ADC brauchen eine neue Anmeldung</translation>
    </message>
</context>
<context>
    <name>ContextRule</name>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
</context>
<context>
    <name>ContextRulesEditor</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Add the Suggested Rule</source>
        <translation>Vorgeschlagene Regel hinzufügen</translation>
    </message>
    <message>
        <source>Context rules</source>
        <translation>Kontextregeln</translation>
    </message>
    <message>
        <source>The first rule whose pattern matches gives the status item and the popup its colour and label. Patterns are shell globs, letter case ignored: * any text, ? one character, [abc] one of a set.</source>
        <translation>Die erste Regel, deren Muster passt, gibt dem Symbol in der Leiste und dem Popup ihre Farbe und Bezeichnung. Muster sind Shell-Globs ohne Unterscheidung von Groß- und Kleinschreibung: * beliebiger Text, ? ein Zeichen, [abc] eines der Zeichen.</translation>
    </message>
    <message>
        <source>Match</source>
        <translation>Gilt für</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Bezeichnung</translation>
    </message>
    <message>
        <source>Try a configuration, project or account</source>
        <translation>Konfiguration, Projekt oder Konto ausprobieren</translation>
    </message>
    <message>
        <source>Try a name against the rules</source>
        <translation>Einen Namen an den Regeln ausprobieren</translation>
    </message>
    <message>
        <source>(no pattern)</source>
        <translation>(kein Muster)</translation>
    </message>
    <message>
        <source>asks first</source>
        <translation>fragt vorher</translation>
    </message>
    <message>
        <source>%1 %2: %3</source>
        <translation>%1 %2: %3</translation>
    </message>
    <message>
        <source>No rule matches &quot;%1&quot;.</source>
        <translation>Keine Regel passt zu „%1“.</translation>
    </message>
    <message>
        <source>Rule %1 matches &quot;%2&quot; as a configuration name: %3</source>
        <translation>Regel %1 passt zu „%2“ als Name einer Konfiguration: %3</translation>
    </message>
    <message>
        <source>Rule %1 matches &quot;%2&quot; as a project id: %3</source>
        <translation>Regel %1 passt zu „%2“ als Projekt-ID: %3</translation>
    </message>
    <message>
        <source>Rule %1 matches &quot;%2&quot; as an account: %3</source>
        <translation>Regel %1 passt zu „%2“ als Konto: %3</translation>
    </message>
    <message>
        <source>Add a rule</source>
        <translation>Regel hinzufügen</translation>
    </message>
    <message>
        <source>Remove the rule</source>
        <translation>Regel entfernen</translation>
    </message>
    <message>
        <source>Move the rule up</source>
        <translation>Regel nach oben verschieben</translation>
    </message>
    <message>
        <source>Move the rule down</source>
        <translation>Regel nach unten verschieben</translation>
    </message>
    <message>
        <source>Add the suggested rule</source>
        <translation>Die vorgeschlagene Regel hinzufügen</translation>
    </message>
    <message>
        <source>Ask before switching into it, in the popup and in a terminal</source>
        <translation>Vor einem Wechsel dorthin nachfragen, im Popup und im Terminal</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source> min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>A terminal switched into this context with corvel goes back to the context it used before once this time has passed</source>
        <translation>Ein Terminal, das mit corvel in diesen Kontext gewechselt hat, kehrt nach Ablauf dieser Zeit zum vorigen Kontext zurück</translation>
    </message>
    <message>
        <source>Time limit in a terminal</source>
        <translation>Zeitlimit im Terminal</translation>
    </message>
    <message>
        <source>back after %1 min</source>
        <translation>zurück nach %1 Min.</translation>
    </message>
</context>
<context>
    <name>CredentialHealthFile</name>
    <message>
        <source>Could not create the folder %1 for the credential checks</source>
        <translation>Der Ordner %1 für die Prüfungen der Anmeldedaten ließ sich nicht anlegen</translation>
    </message>
    <message>
        <source>Could not save the credential checks to %1: %2</source>
        <translation>Die Prüfungen der Anmeldedaten ließen sich nicht in %1 speichern: %2</translation>
    </message>
</context>
<context>
    <name>DependencyContainer</name>
    <message>
        <source>Corvel&apos;s settings cannot be read: %1. The defaults apply and changes are not saved.</source>
        <translation>Corvels Einstellungen können nicht gelesen werden: %1. Es gelten die Voreinstellungen, und Änderungen werden nicht gespeichert.</translation>
    </message>
</context>
<context>
    <name>ErrorBanner</name>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Error details</source>
        <translation>Fehlerdetails</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Dismiss the error</source>
        <translation>Fehlermeldung schließen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Hide the error details</source>
        <translation>Fehlerdetails ausblenden</translation>
    </message>
    <message>
        <source>Show the error details</source>
        <translation>Fehlerdetails anzeigen</translation>
    </message>
</context>
<context>
    <name>ImpersonationMode</name>
    <message>
        <source>ADC Only</source>
        <translation>Nur ADC</translation>
    </message>
    <message>
        <source>CLI Only</source>
        <translation>Nur CLI</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Beide</translation>
    </message>
</context>
<context>
    <name>ImpersonationView</name>
    <message>
        <source>No active impersonation</source>
        <translation>Keine Identitätsübernahme aktiv</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Service Account Impersonation</source>
        <translation>Dienstkonto-Identität übernehmen</translation>
    </message>
    <message>
        <source>CLI</source>
        <translation>CLI</translation>
    </message>
    <message>
        <source>Clear the CLI impersonation</source>
        <translation>Identitätsübernahme für die CLI aufheben</translation>
    </message>
    <message>
        <source>ADC</source>
        <translation>ADC</translation>
    </message>
    <message>
        <source>Clear the ADC impersonation</source>
        <translation>Identitätsübernahme für ADC aufheben</translation>
    </message>
    <message>
        <source>Quick Impersonate</source>
        <translation>Schnell übernehmen</translation>
    </message>
    <message>
        <source>SA email</source>
        <translation>E-Mail des Dienstkontos</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Aufheben</translation>
    </message>
    <message>
        <source>Impersonate %1</source>
        <translation>Identität von %1 übernehmen</translation>
    </message>
</context>
<context>
    <name>ManagerWindowView</name>
    <message>
        <source>Configurations</source>
        <translation>Konfigurationen</translation>
    </message>
    <message>
        <source>Service Accounts</source>
        <translation>Dienstkonten</translation>
    </message>
    <message>
        <source>ADC</source>
        <translation>ADC</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Google Cloud authentication manager for %1</source>
        <translation>Anmeldeverwaltung für Google Cloud unter %1</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Launch at Login</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>Panel label</source>
        <translation>Beschriftung in der Leiste</translation>
    </message>
    <message>
        <source>Refresh interval: </source>
        <translation>Aktualisierungsintervall: </translation>
    </message>
    <message>
        <source> min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>Refresh interval</source>
        <translation>Aktualisierungsintervall</translation>
    </message>
    <message>
        <source>gcloud CLI</source>
        <translation>gcloud CLI</translation>
    </message>
    <message>
        <source>gcloud path (auto-detected if empty)</source>
        <translation>Pfad zu gcloud (leer: wird automatisch gesucht)</translation>
    </message>
    <message>
        <source>gcloud path</source>
        <translation>Pfad zu gcloud</translation>
    </message>
    <message>
        <source>Leave empty to auto-detect. Common locations are searched automatically.</source>
        <translation>Leer lassen, damit gcloud von selbst gefunden wird. Die üblichen Orte werden automatisch durchsucht.</translation>
    </message>
    <message>
        <source>Corvel icon</source>
        <translation>Corvel-Symbol</translation>
    </message>
    <message>
        <source>Clear copied token after: </source>
        <translation>Kopiertes Token entfernen nach: </translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Keep copied token on the clipboard</source>
        <translation>Kopiertes Token in der Zwischenablage behalten</translation>
    </message>
    <message>
        <source>Clear copied token after</source>
        <translation>Kopiertes Token entfernen nach</translation>
    </message>
    <message>
        <source>Network time limit: </source>
        <translation>Zeitlimit im Netz: </translation>
    </message>
    <message>
        <source>Network time limit</source>
        <translation>Zeitlimit im Netz</translation>
    </message>
    <message>
        <source>Label template</source>
        <translation>Vorlage der Beschriftung</translation>
    </message>
    <message>
        <source>Context Rules</source>
        <translation>Kontextregeln</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>When a background refresh fails</source>
        <translation>Wenn eine Aktualisierung im Hintergrund fehlschlägt</translation>
    </message>
    <message>
        <source>When gcloud is switched elsewhere into a context a rule marks</source>
        <translation>Wenn gcloud anderswo in einen markierten Kontext wechselt</translation>
    </message>
    <message>
        <source>When a sign-in completes</source>
        <translation>Wenn eine Anmeldung abgeschlossen ist</translation>
    </message>
    <message>
        <source>This template cannot be used (%1); the status item shows the project.</source>
        <translation>Diese Vorlage kann nicht verwendet werden (%1); die Leiste zeigt das Projekt.</translation>
    </message>
    <message>
        <source>Fields: %1, and {FIELD.source}. A field with no value is left out with the text before it.</source>
        <translation>Felder: %1 und {FELD.source}. Ein Feld ohne Wert entfällt samt dem Text davor.</translation>
    </message>
    <message>
        <source>Check sign-in every: </source>
        <translation>Anmeldung prüfen alle </translation>
    </message>
    <message>
        <source>Check sign-in every</source>
        <translation>Anmeldung prüfen alle</translation>
    </message>
    <message>
        <source>Corvel asks gcloud for an access token of the CLI and of the ADC (and throws it away), to tell in time when a new sign-in is needed. Also after a switch, after waking from suspend and when the network comes back.</source>
        <translation>Corvel fragt gcloud nach einem Zugriffstoken der CLI und der ADC (und verwirft es), um rechtzeitig zu sagen, wann eine neue Anmeldung nötig ist. Auch nach einem Wechsel, nach dem Aufwachen aus dem Ruhezustand und wenn das Netz wiederkommt.</translation>
    </message>
    <message>
        <source>When gcloud or ADC need a new sign-in</source>
        <translation>Wenn gcloud oder ADC eine neue Anmeldung brauchen</translation>
    </message>
    <message>
        <source>gcloud in use: not found yet</source>
        <translation>Verwendetes gcloud: noch nicht gefunden</translation>
    </message>
    <message>
        <source>gcloud in use: %1 (version %2)</source>
        <translation>Verwendetes gcloud: %1 (Version %2)</translation>
    </message>
    <message>
        <source>gcloud in use: %1</source>
        <translation>Verwendetes gcloud: %1</translation>
    </message>
</context>
<context>
    <name>MenubarDisplayFormat</name>
    <message>
        <source>Icon only</source>
        <translation>Nur Symbol</translation>
    </message>
    <message>
        <source>Icon + Project</source>
        <translation>Symbol + Projekt</translation>
    </message>
    <message>
        <source>Icon + Project + Account</source>
        <translation>Symbol + Projekt + Konto</translation>
    </message>
    <message>
        <source>Icon + Configuration</source>
        <translation>Symbol + Konfiguration</translation>
    </message>
    <message>
        <source>Icon + Configuration + Project</source>
        <translation>Symbol + Konfiguration + Projekt</translation>
    </message>
    <message>
        <source>Custom template</source>
        <translation>Eigene Vorlage</translation>
    </message>
</context>
<context>
    <name>MenubarTitle</name>
    <message>
        <source>%1 %2 matches the rule %3</source>
        <translation>%1 %2 passt zur Regel %3</translation>
    </message>
    <message>
        <source>The last refresh failed: %1</source>
        <translation>Die letzte Aktualisierung ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>gcloud and ADC need a new sign-in</source>
        <translation>gcloud und ADC brauchen eine neue Anmeldung</translation>
    </message>
    <message>
        <source>gcloud needs a new sign-in</source>
        <translation>gcloud braucht eine neue Anmeldung</translation>
    </message>
    <message>
        <source>ADC needs a new sign-in</source>
        <translation>ADC brauchen eine neue Anmeldung</translation>
    </message>
</context>
<context>
    <name>NoTrayHostWindow</name>
    <message>
        <source>Corvel</source>
        <translation>Corvel</translation>
    </message>
    <message>
        <source>Corvel keeps running and its icon appears as soon as a panel with a tray starts.</source>
        <translation>Corvel läuft weiter, und sein Symbol erscheint, sobald eine Leiste mit Infobereich startet.</translation>
    </message>
    <message>
        <source>Open Corvel</source>
        <translation>Corvel öffnen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>GNOME shows tray icons only with the AppIndicator extension. Install it (on Debian and Ubuntu: sudo apt install gnome-shell-extension-appindicator), log out and back in, and turn it on in the Extensions app.</source>
        <translation>GNOME zeigt Symbole im Infobereich nur mit der Erweiterung AppIndicator. Installieren Sie sie (unter Debian und Ubuntu: sudo apt install gnome-shell-extension-appindicator), melden Sie sich ab und wieder an und schalten Sie sie in der App „Erweiterungen“ ein.</translation>
    </message>
    <message>
        <source>Add the System Tray widget to a panel: right-click the panel, choose Add Widgets and pick System Tray.</source>
        <translation>Fügen Sie einer Leiste das Miniprogramm „Systemabschnitt der Kontrollleiste“ hinzu: Rechtsklick auf die Leiste, „Miniprogramme hinzufügen“ wählen und „Systemabschnitt der Kontrollleiste“ aussuchen.</translation>
    </message>
    <message>
        <source>Add the Status Tray plugin to a panel: Panel Preferences, Items, the + button, Status Tray Plugin.</source>
        <translation>Fügen Sie einer Leiste das Plugin „Statusbenachrichtigungen“ hinzu: Leisteneinstellungen, Objekte, die Schaltfläche +, „Status Tray Plugin“.</translation>
    </message>
    <message>
        <source>Add the Status Notifier widget to the panel: right-click the panel, Manage Widgets, the + button, Status Notifier.</source>
        <translation>Fügen Sie der Leiste das Widget „Status Notifier“ hinzu: Rechtsklick auf die Leiste, „Widgets verwalten“, die Schaltfläche +, „Status Notifier“.</translation>
    </message>
    <message>
        <source>Add the Notification Area to a panel: right-click the panel, Add to Panel, Notification Area.</source>
        <translation>Fügen Sie einer Leiste den Benachrichtigungsbereich hinzu: Rechtsklick auf die Leiste, „Zur Leiste hinzufügen“, „Benachrichtigungsbereich“.</translation>
    </message>
    <message>
        <source>Add the XApp Status applet to a panel: right-click the panel, Applets, XApp Status Applet.</source>
        <translation>Fügen Sie einer Leiste das Applet „XApp-Status“ hinzu: Rechtsklick auf die Leiste, Applets, „XApp Status Applet“.</translation>
    </message>
    <message>
        <source>Run a bar with a tray, such as waybar with its &quot;tray&quot; module (on Debian and Ubuntu: sudo apt install waybar).</source>
        <translation>Starten Sie eine Leiste mit Infobereich, etwa waybar mit seinem Modul „tray“ (unter Debian und Ubuntu: sudo apt install waybar).</translation>
    </message>
    <message>
        <source>i3bar shows tray icons on the primary output only: make one output primary (xrandr --output NAME --primary), or set tray_output in the bar block.</source>
        <translation>i3bar zeigt Symbole im Infobereich nur auf dem primären Bildschirm: Machen Sie einen Bildschirm zum primären (xrandr --output NAME --primary) oder setzen Sie tray_output im Block „bar“.</translation>
    </message>
    <message>
        <source>Run a panel or bar with a tray that shows StatusNotifierItems, such as waybar with its &quot;tray&quot; module.</source>
        <translation>Starten Sie eine Leiste mit Infobereich, der StatusNotifierItems zeigt, etwa waybar mit seinem Modul „tray“.</translation>
    </message>
    <message>
        <source>Run a panel with a system tray, such as xfce4-panel, lxqt-panel or trayer (on Debian and Ubuntu: sudo apt install trayer, then start trayer).</source>
        <translation>Starten Sie eine Leiste mit Infobereich, etwa xfce4-panel, lxqt-panel oder trayer (unter Debian und Ubuntu: sudo apt install trayer, dann trayer starten).</translation>
    </message>
</context>
<context>
    <name>PopupView</name>
    <message>
        <source>Corvel</source>
        <translation>Corvel</translation>
    </message>
    <message>
        <source>Manager</source>
        <translation>Verwaltung</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
</context>
<context>
    <name>PopupWindow</name>
    <message>
        <source>Corvel</source>
        <translation>Corvel</translation>
    </message>
</context>
<context>
    <name>ProjectCache</name>
    <message>
        <source>Could not create the folder %1 for the project list</source>
        <translation>Der Ordner %1 für die Projektliste konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>Could not save the project list to %1: %2</source>
        <translation>Die Projektliste konnte nicht unter %1 gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>ProjectListModel</name>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1, active</source>
        <translation>%1, aktiv</translation>
    </message>
    <message>
        <source>Pinned. Ctrl+P unpins.</source>
        <translation>Angeheftet. Strg+P löst es.</translation>
    </message>
    <message>
        <source>Ctrl+P pins.</source>
        <translation>Strg+P heftet es an.</translation>
    </message>
</context>
<context>
    <name>ProjectListView</name>
    <message>
        <source>Unpin (Ctrl+P)</source>
        <translation>Nicht mehr anheften (Strg+P)</translation>
    </message>
    <message>
        <source>Pin (Ctrl+P)</source>
        <translation>Anheften (Strg+P)</translation>
    </message>
</context>
<context>
    <name>ProjectSwitcherView</name>
    <message>
        <source>Filter projects...</source>
        <translation>Projekte filtern...</translation>
    </message>
    <message>
        <source>Pinned projects</source>
        <translation>Angeheftete Projekte</translation>
    </message>
    <message>
        <source>Recently used projects</source>
        <translation>Zuletzt verwendete Projekte</translation>
    </message>
    <message>
        <source>All projects</source>
        <translation>Alle Projekte</translation>
    </message>
    <message>
        <source>Recently Used</source>
        <translation>Zuletzt verwendet</translation>
    </message>
    <message>
        <source>All Projects</source>
        <translation>Alle Projekte</translation>
    </message>
    <message>
        <source>No projects found</source>
        <translation>Keine Projekte gefunden</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Unpin</source>
        <translation>Nicht mehr anheften</translation>
    </message>
    <message>
        <source>Pin</source>
        <translation>Anheften</translation>
    </message>
    <message>
        <source>Cached list from %1</source>
        <translation>Gespeicherte Liste vom %1</translation>
    </message>
    <message>
        <source>Open in Console</source>
        <translation>In der Console öffnen</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Corvel</source>
        <translation>Corvel</translation>
    </message>
    <message>
        <source>User credentials</source>
        <translation>Nutzeranmeldedaten</translation>
    </message>
    <message>
        <source>Service account key</source>
        <translation>Dienstkontoschlüssel</translation>
    </message>
    <message>
        <source>Impersonated service account</source>
        <translation>Dienstkonto (Identitätsübernahme)</translation>
    </message>
    <message>
        <source>Not configured</source>
        <translation>Nicht eingerichtet</translation>
    </message>
    <message>
        <source>Impersonated SA</source>
        <translation>Dienstkonto (übernommen)</translation>
    </message>
    <message>
        <source>active</source>
        <translation>aktiv</translation>
    </message>
    <message>
        <source>The gcloud path must be a full path, starting with &quot;/&quot;.</source>
        <translation>Der Pfad zu gcloud muss vollständig sein und mit „/“ beginnen.</translation>
    </message>
</context>
<context>
    <name>RuleColor</name>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Clear the filter</source>
        <translation>Filter leeren</translation>
    </message>
</context>
<context>
    <name>ServiceAccountManagerView</name>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projekt:</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Loading service accounts</source>
        <translation>Dienstkonten werden geladen</translation>
    </message>
    <message>
        <source>Loading service accounts...</source>
        <translation>Dienstkonten werden geladen...</translation>
    </message>
    <message>
        <source>Service accounts</source>
        <translation>Dienstkonten</translation>
    </message>
    <message>
        <source>Service account email</source>
        <translation>E-Mail des Dienstkontos</translation>
    </message>
    <message>
        <source>Label (optional)</source>
        <translation>Bezeichnung (optional)</translation>
    </message>
    <message>
        <source>Select a project</source>
        <translation>Projekt auswählen</translation>
    </message>
    <message>
        <source>Select a Project</source>
        <translation>Projekt auswählen</translation>
    </message>
    <message>
        <source>Choose a project to manage its service accounts</source>
        <translation>Wählen Sie ein Projekt, um seine Dienstkonten zu verwalten</translation>
    </message>
    <message>
        <source>No Service Accounts Found</source>
        <translation>Keine Dienstkonten gefunden</translation>
    </message>
    <message>
        <source>No service accounts found for this project. Add one manually below.</source>
        <translation>Für dieses Projekt wurden keine Dienstkonten gefunden. Fügen Sie unten eines von Hand hinzu.</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Discovered from GCP</source>
        <translation>In GCP gefunden</translation>
    </message>
    <message>
        <source>Impersonate</source>
        <translation>Identität übernehmen</translation>
    </message>
    <message>
        <source>Delete %1 from the saved accounts</source>
        <translation>%1 aus den gespeicherten Konten löschen</translation>
    </message>
    <message>
        <source>Save for quick access</source>
        <translation>Für schnellen Zugriff speichern</translation>
    </message>
    <message>
        <source>Impersonating %1...</source>
        <translation>Identität von %1 wird übernommen...</translation>
    </message>
    <message>
        <source>Impersonating %1: waiting for the sign-in in your browser...</source>
        <translation>Identität von %1 wird übernommen: warte auf die Anmeldung im Browser...</translation>
    </message>
    <message>
        <source>Impersonate %1</source>
        <translation>Identität von %1 übernehmen</translation>
    </message>
    <message>
        <source>Save %1 for quick access</source>
        <translation>%1 für schnellen Zugriff speichern</translation>
    </message>
    <message>
        <source>Could not list the service accounts: %1</source>
        <translation>Die Dienstkonten konnten nicht aufgelistet werden: %1</translation>
    </message>
    <message>
        <source>Could Not List Service Accounts</source>
        <translation>Auflisten der Dienstkonten fehlgeschlagen</translation>
    </message>
    <message>
        <source>Add one manually below.</source>
        <translation>Fügen Sie unten eines von Hand hinzu.</translation>
    </message>
</context>
<context>
    <name>Spinner</name>
    <message>
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
</context>
<context>
    <name>StatusItem</name>
    <message>
        <source>Show Corvel</source>
        <translation>Corvel anzeigen</translation>
    </message>
    <message>
        <source>Open Manager</source>
        <translation>Verwaltung öffnen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Corvel menu</source>
        <translation>Corvel-Menü</translation>
    </message>
</context>
<context>
    <name>SwitchConfirmation</name>
    <message>
        <source>Switch</source>
        <translation>Wechseln</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Switch to %1?</source>
        <translation>Zu %1 wechseln?</translation>
    </message>
    <message>
        <source>%1 %2 matches %3, which asks first.</source>
        <translation>%1 %2 passt zu %3; diese Regel fragt vorher nach.</translation>
    </message>
    <message>
        <source>Cancel the switch</source>
        <translation>Wechsel abbrechen</translation>
    </message>
    <message>
        <source>Switch to %1</source>
        <translation>Zu %1 wechseln</translation>
    </message>
</context>
<context>
    <name>SwitchGuard</name>
    <message>
        <source>project %1</source>
        <translation>Projekt %1</translation>
    </message>
    <message>
        <source>account %1</source>
        <translation>Konto %1</translation>
    </message>
    <message>
        <source>configuration %1</source>
        <translation>Konfiguration %1</translation>
    </message>
</context>
</TS>
