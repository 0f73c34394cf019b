// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/systemerror.h"

#include <cerrno>
#include <cstring>

namespace output {

QString SystemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("No queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("Se agotó la cuota de disco");
    case EFBIG:
        return QStringLiteral("El archivo es demasiado grande");
    case EACCES:
        return QStringLiteral("Permiso denegado");
    case EPERM:
        return QStringLiteral("Operación no permitida");
    case EROFS:
        return QStringLiteral("El sistema de archivos es de solo lectura");
    case ENOENT:
        return QStringLiteral("No existe el archivo o la carpeta");
    case ENOTDIR:
        return QStringLiteral("Una parte de la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("Es una carpeta");
    case ENAMETOOLONG:
        return QStringLiteral("El nombre del archivo es demasiado largo");
    case ELOOP:
        return QStringLiteral("Demasiados enlaces simbólicos en la ruta");
    case EEXIST:
        return QStringLiteral("El archivo ya existe");
    case ETXTBSY:
        return QStringLiteral("El archivo está en uso");
    case EBUSY:
        return QStringLiteral("El dispositivo o recurso está ocupado");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Demasiados archivos abiertos");
    case EIO:
        return QStringLiteral("Error de entrada/salida del dispositivo");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("No hay ningún dispositivo que lo reciba");
    case EPIPE:
        return QStringLiteral("Quien leía la salida la cerró");
    case EBADF:
        return QStringLiteral("El descriptor de archivo no está abierto para escribir");
    case EINVAL:
        return QStringLiteral("Argumento no válido");
    case EAGAIN:
        return QStringLiteral("El recurso no está disponible por ahora");
    case ENOMEM:
        return QStringLiteral("No queda memoria");
    case EXDEV:
        return QStringLiteral("El destino está en otro sistema de archivos");
    case EOPNOTSUPP:
        return QStringLiteral("Operación no admitida por el sistema de archivos");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

} // namespace output
