// A certificate authority of a test's own and a server certificate it signed for localhost and
// 127.0.0.1, made with openssl, for nginx's TLS; and the certificate's SPKI hash, by which
// Chromium is told to trust it (--ignore-certificate-errors-spki-list), as a browser trusts a
// certificate of a known authority.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

// Runs openssl with the arguments; what it printed (input goes to its standard input).
const OpenSsl = (args, input = undefined) =>
  execFileSync("openssl", args, { input, stdio: ["pipe", "pipe", "pipe"], timeout: 30000 });

// Makes, in folder, ca.pem (the authority), server.pem and server.key (the server's
// certificate, signed by it); returns their paths and the base64 SHA-256 of the certificate's
// public key (its SubjectPublicKeyInfo).
export function MakeCertificates(folder) {
  const file = (name) => join(folder, name);
  OpenSsl(["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
    "-keyout", file("ca.key"), "-out", file("ca.pem"), "-days", "2", "-subj",
    "/CN=PATHLOOM test authority", "-addext", "basicConstraints=critical,CA:true",
    "-addext", "keyUsage=critical,keyCertSign,cRLSign"]);
  OpenSsl(["req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
    "-keyout", file("server.key"), "-out", file("server.csr"), "-subj", "/CN=localhost"]);
  writeFileSync(file("server.ext"), "subjectAltName=DNS:localhost,IP:127.0.0.1\n" +
    "extendedKeyUsage=serverAuth\nbasicConstraints=CA:false\n");
  OpenSsl(["x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey",
    file("ca.key"), "-CAcreateserial", "-out", file("server.pem"), "-days", "2",
    "-extfile", file("server.ext")]);
  const publicKey = OpenSsl(["x509", "-in", file("server.pem"), "-noout", "-pubkey"]);
  const der = OpenSsl(["pkey", "-pubin", "-outform", "der"], publicKey);
  const spki = OpenSsl(["dgst", "-sha256", "-binary"], der).toString("base64");
  return { ca: file("ca.pem"), certificate: file("server.pem"), key: file("server.key"), spki };
}
