// Fills deploy/nginx/pathloom.conf.in, nginx's site for the hall of fame, with a machine's paths,
// ports and servers, and prints it (or gives it to the tests and benchmarks that import it).
//
// node scripts/nginx_site.mjs --listen 443 --server-name games.example.org
//   --certificate /etc/ssl/games.pem --certificate-key /etc/ssl/private/games.key
//   --site /srv/pathloom/web --access-log /var/log/nginx/pathloom.log
//   --server 127.0.0.1:8080 --server 127.0.0.1:8081 ...  > /etc/nginx/sites-available/pathloom
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const kTemplate = join(dirname(fileURLToPath(import.meta.url)), "..", "deploy", "nginx",
  "pathloom.conf.in");

// What each word of the template must look like: nothing that would end nginx's directive or
// open another (spaces, ";", braces, quotes, "$", "#").
const kPlain = /^[^\s;{}"'$#\\]+$/;
const kServer = /^(\[[0-9a-fA-F:.]+\]|[A-Za-z0-9.-]+):[0-9]{1,5}$/;

// The site's text for settings { listen, serverName, certificate, certificateKey, site,
// accessLog, servers: ["HOST:PORT", ...] }; throws naming a setting that is missing or holds
// what nginx would read as more than one word.
export function NginxSite(settings) {
  const words = {
    LISTEN: settings.listen, SERVER_NAME: settings.serverName,
    CERTIFICATE: settings.certificate, CERTIFICATE_KEY: settings.certificateKey,
    SITE: settings.site, ACCESS_LOG: settings.accessLog,
  };
  for (const [name, value] of Object.entries(words)) {
    if (typeof value !== "string" || !kPlain.test(value)) {
      throw new Error(`nginx_site: ${name.toLowerCase().replaceAll("_", "-")} ` +
        `${JSON.stringify(value ?? "")} is missing or holds a space, ; { } " ' $ # or \\`);
    }
  }
  const servers = settings.servers ?? [];
  if (servers.length === 0) {
    throw new Error("nginx_site: at least one --server HOST:PORT is needed");
  }
  for (const server of servers) {
    if (!kServer.test(server)) {
      throw new Error(`nginx_site: --server ${JSON.stringify(server)} is not HOST:PORT`);
    }
  }
  words.SERVERS = servers.map((server) => `    server ${server};`).join("\n");
  // The comments name the words as they are; the directives get their values.
  return readFileSync(kTemplate, "utf8").split("\n").map((line) => line.startsWith("#") ? line :
    line.replace(/@([A-Z_]+)@/g, (all, name) => words[name])).join("\n");
}

// node scripts/nginx_site.mjs OPTION...: prints the site.
if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const text = (() => {
    try {
      const { values } = parseArgs({ options: {
        listen: { type: "string" }, "server-name": { type: "string" },
        certificate: { type: "string" }, "certificate-key": { type: "string" },
        site: { type: "string" }, "access-log": { type: "string" },
        server: { type: "string", multiple: true },
      } });
      return NginxSite({ listen: values.listen, serverName: values["server-name"],
        certificate: values.certificate, certificateKey: values["certificate-key"],
        site: values.site, accessLog: values["access-log"], servers: values.server });
    } catch (error) {
      console.error(error.message);
      process.exit(2);
    }
  })();
  process.stdout.write(text);
}
